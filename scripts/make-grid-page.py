#!/usr/bin/env python3
"""Writes the demo skin's "Grid" page, demo/skin/xml/page_grid.xml: a sortable grid whose rows are made
here from fixed word lists, so every run writes the same bytes.

Usage: python3 scripts/make-grid-page.py   (make-skin-images.py runs it too)
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = os.path.join(ROOT, "demo", "skin", "xml", "page_grid.xml")
ROWS = 300

FIRST = ["Ada", "Bruno", "Chiara", "Dmitri", "Elena", "Farid", "Greta", "Hugo", "Ines", "Jonas", "Kaito", "Lina",
         "Marek", "Nora", "Oskar", "Petra", "Quentin", "Rosa", "Stefan", "Talia", "Umar", "Vera", "Wim", "Yara"]
LAST = ["Albers", "Brandt", "Costa", "Dahl", "Eriksen", "Fischer", "Garcia", "Holm", "Ivanova", "Jensen", "Kovac",
        "Lindqvist", "Moreau", "Novak", "Olsen", "Peretti", "Quist", "Rossi", "Sato", "Tanaka", "Urban", "Varga"]
TEAMS = ["Harbour", "Orchard", "Quarry", "Meadow", "Foundry", "Lighthouse", "Mill"]
STATES = ["Active", "On leave", "Travelling", "Remote"]


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def rows():
    out = []
    for i in range(ROWS):
        # Steps coprime with the list lengths walk every combination before repeating.
        first = FIRST[(i * 7) % len(FIRST)]
        last = LAST[(i * 5 + i // len(LAST)) % len(LAST)]
        team = TEAMS[(i * 3 + i // 11) % len(TEAMS)]
        score = (i * 7919 + 13) % 1000
        state = STATES[(i * 11 + i // 5) % len(STATES)]
        check = 1 if (i * 13) % 5 == 0 else 0
        mail = "%s.%s@example.org" % (first.lower(), last.lower())
        out.append(
            '    <row id="r%03d" check="%d">\n'
            '      <item title="%03d"/>\n'
            '      <item title="%s %s" content="%s"/>\n'
            '      <item title="%s"/>\n'
            '      <item title="%03d"/>\n'
            '      <item title="%s"/>\n'
            '    </row>\n' % (i, check, i + 1, escape(first), escape(last), escape(mail), escape(team), score,
                               escape(state)))
    return "".join(out)


def main():
    text = (
        '<?xml version="1.0" encoding="utf-8"?>\n'
        '<!-- The "Grid" page of the main window, written by scripts/make-grid-page.py (do not edit by hand):\n'
        '     a grid of %d people with check boxes and a two-line name column. A click on a column title sorts\n'
        '     by it (again: the other way), the column edges in the title row can be dragged, a click selects a\n'
        '     row and the arrow keys move the selection. Positions are relative to the page. -->\n'
        '<div>\n'
        '  <text name="grid.label" pos="16,12,780,30" title="[MAIN_GRID]" font="bold" crtext="1E2A36" response="0"/>\n'
        '  <rect name="grid.frame" pos="16,36,780,500" color="F8FAFC" crframe="7F8C99" frame-width="1"/>\n'
        '  <gridctrl name="grid.people" pos="17,37,779,499" row-height="36" header-height="26" font="default"\n'
        '            font-title="bold" valign="middle" align-header="left" left-pos="0" bk-transparent="0"\n'
        '            crtext="303A44" crheader="1E2A36" crhover="1F5C99" crpush="FFFFFF" crtitle="1E2A36"\n'
        '            crsep="255,216,222,229" crrowhover="255,232,241,250" crrowcurrent="255,47,120,192"\n'
        '            img-check="skin:IDB_CHECK_BOX" img-header="skin:IDB_GRID_HEADER"\n'
        '            img-header-sort="skin:IDB_GRID_SORT" img-colsep="skin:IDB_GRID_COLSEP"\n'
        '            img-scroll="skin:IDB_SCROLL_V" img-scrollh="skin:IDB_SCROLL_H" scroll-width="10"\n'
        '            sort-click="1" modify-column-width="1" down-row="1">\n'
        '    <column title="[GRID_NUMBER]" width="80"/>\n'
        '    <column title="[GRID_NAME]" width="250"/>\n'
        '    <column title="[GRID_TEAM]" width="150"/>\n'
        '    <column title="[GRID_SCORE]" width="100"/>\n'
        '    <column title="[GRID_STATE]"/>\n'
        '%s'
        '  </gridctrl>\n'
        '</div>\n' % (ROWS, rows()))
    with open(PAGE, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("%-20s %6d bytes" % (os.path.relpath(PAGE, ROOT), len(text.encode("utf-8"))))


if __name__ == "__main__":
    main()
