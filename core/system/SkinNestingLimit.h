// SkinNestingLimit: how deep a skin may nest controls (and a menu its sub-menus). Every walk over a
// control tree (load, layout, paint, input routing, the Tab walk, teardown) goes down one call a
// level, so a tree deeper than the main thread's stack holds would end the program; a container
// whose children would pass the limit loads none of them and says so once, naming where.
#pragma once
#include "platform/Afx.h"
#include "core/xml/CXmlNode.h"

class COrvObject;

class SkinNestingLimit {
public:
    // Well above any real skin, well below what the deepest walk overflows the stack at.
    static const int kMaxDepth = 200;

    // For the container whose children are about to be made; its depth is measured at the first
    // element asked about, so a container with no children costs nothing.
    explicit SkinNestingLimit(COrvObject* container) : m_pContainer(container) {}

    // FALSE: a control made from element would nest deeper than kMaxDepth; it is to be left out.
    // The first element refused under this container is logged with its file and line.
    BOOL Admits(const CXmlNode& element);

    // Controls from this one up to its window, itself counted; the count stops past kMaxDepth.
    static int Depth(COrvObject* object);
    // The one line said when something nested too deep is left out.
    static void LogLeftOut(const CXmlNode& element, LPCWSTR what);

private:
    COrvObject* m_pContainer;
    int m_nRoom = -1;  // -1 until measured, then 1 or 0
    BOOL m_bLogged = FALSE;
};
