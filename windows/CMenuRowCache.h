// CMenuRowCache: rendered cells of menu rows that show no picture, kept for the whole program, so
// a menu opened again copies its rows instead of drawing their titles anew (drawing a title is
// most of a menu's opening). A cell is found by everything its pixels come from: the row's title,
// font, alignment, size, indent, frame width, hover colour, kind and cell (its state), and the
// background it was drawn over, compared pixel for pixel.
#pragma once
#include "controls/basic/CTextLayer.h"
#include "platform/AfxWin.h"
#include <memory>
#include <vector>

class CMenuRowCache {
public:
    struct Key {
        CString title;
        CString font;
        int fontSize = 0;
        int fontStyle = 0;
        UINT alignment = 0;
        UINT vAlignment = 0;
        int width = 0;
        int height = 0;
        int indent = 0;
        int frameWidth = 0;
        int cell = 0;
        unsigned hoverColour = 0;
        BOOL checkItem = FALSE;
        BOOL separator = FALSE;
        BOOL subMenu = FALSE;  // the row draws an arrow
        bool operator==(const Key& other) const;
    };

    // Reads the background of the cell at (x, y) of dc, key.width x key.height; when a cell kept
    // under key was drawn over the same background, copies it there and returns TRUE.
    static BOOL Take(const Key& key, CDC& dc, int x, int y);
    // Keeps the cell drawn at (x, y) of dc over the background the last Take read.
    static void Keep(const Key& key, CDC& dc, int x, int y);
    // Forgets every kept cell.
    static void Clear();

private:
    struct Entry {
        Key key;
        std::vector<DWORD> background;
        std::vector<DWORD> cell;
    };
    // Reads the cell at (x, y) of dc into the scratch layer (Scratch()); its pixels, or null.
    static const DWORD* Read(CDC& dc, int x, int y, int width, int height);
    // The image of a cell's size the cells are read and copied through, kept for the program.
    static CTextLayer& Scratch();

    static std::vector<std::unique_ptr<Entry>> s_entries;
    static std::vector<DWORD> s_background;
    static size_t s_bytes;
};
