// What the list, the grid and the tree share about a row's, cell's or node's own picture: its
// attribute value names either a picture file or a cell of the control's picture strip.
#pragma once
#include "platform/CSize.h"
#include "platform/CString.h"
#include "core/drawing/OrvGdiplus.h"
#include <memory>

// "skin:" values are resolved first; a value with a dot is a file (index -1), any other non-empty
// value a strip index (file empty); an empty value gives neither.
void ParseItemPicture(CString value, int& index, CString& file);

// Loads a picture file into image, with its size; a file that cannot be loaded is logged as
// "<kind> <owner>: image <file> could not be loaded" and leaves image null. FALSE then.
BOOL LoadItemPictureFile(const CString& file, BOOL useIcm, LPCTSTR kind, const CString& owner,
                         std::unique_ptr<Gdiplus::Image>& image, CSize& size);
