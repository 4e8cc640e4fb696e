// Control base with title, font, alignment and image strip: attributes, setters and image loading.
#include "core/model/CControlBaseFont.h"
#include "core/drawing/DrawFunctions.h"
#include "core/runtime/CLogWriter.h"
#include "core/system/OrvSystem.h"
#include "core/xml/ValueParser.h"
#include <cstdlib>
#include <utility>

namespace {
// Turns attribute text and setter calls into title, font, alignment and picture state. A picture
// value takes one route: a skin name is resolved to a value for SetImage, which picks the resource
// or file loader, and the loader drops the old picture, stores the new one and has OnImageLoaded
// work out the cell size. That size uses the count held at that moment, so the count has to be set
// before the picture. Refusals come back as E_FAIL; where a specific line was already logged,
// NoteRefusalLogged keeps COrvObject::Load from adding its general one.
const CString kSkinPrefix = L"skin:";

// The 5 is the length of the prefix, so the two must change together. A value shorter than that
// simply does not match, and the comparison is case-sensitive.
bool StartsWithSkinPrefix(const CString& value) { return value.Left(5) == kSkinPrefix; }

// The element names its picture before its img-count: the picture was cut into cells when it
// loaded, so the count read later changes no cell.
bool PictureBeforeCount(const CXmlNode& element) {
    // Attributes come in the order they are written and the first of the three names decides:
    // image="a.png" img-count="3" gives true, the reverse order gives false.
    for (CXmlAttribute a = element.GetFirstAttribute(); a.IsValid(); a = a.GetNextAttribute()) {
        const LPCWSTR name = a.GetName();
        if (wcscmp(name, L"img-count") == 0) return false;
        if (wcscmp(name, L"image") == 0 || wcscmp(name, L"skin") == 0) return true;
    }
    return false;
}
}  // namespace

CControlBaseFont::CControlBaseFont(HWND hWnd, COrvObject* pParent)
    : CControlBase(hWnd, pParent), m_strFont(OrvSystem::GetDefaultFont(CString())) {}

// The face passes through GetDefaultFont, while size and style are stored as given; a size of 0 or
// less is accepted here and shows only when CreateTitleFont returns null.
CControlBaseFont::CControlBaseFont(HWND hWnd, COrvObject* pParent, UINT id, CRect rc, CString title, BOOL bVisible,
                                   BOOL bDisable, BOOL bResponse, CString fontFace, int fontSize, int fontStyle)
    : CControlBase(hWnd, pParent, id, rc, bVisible, bDisable, bResponse),
      m_strTitle(std::move(title)),
      m_strFont(OrvSystem::GetDefaultFont(fontFace)),
      m_nFontWidth(fontSize),
      m_fontStyle(fontStyle) {}

// The control owns its picture, so a pointer obtained from GetImage must not be used after the
// control goes or loads another picture.
CControlBaseFont::~CControlBaseFont() { DeleteImage(); }

// The pointer is cleared as well as freed, because the loaders call this before they try a new
// picture and may then return without one.
void CControlBaseFont::DeleteImage() {
    delete m_pImage;
    m_pImage = nullptr;
}

// ---- attributes -------------------------------------------------------------------------------

int CControlBaseFont::SetAttribute(CString name, CString value, BOOL bLoading) {
    // A name the base claims is settled there for good, so the strings can be moved. Any other
    // name is still offered to the base, but with copies, since both strings are needed below if
    // the base refuses.
    if (IsBaseAttribute(name)) return CControlBase::SetAttribute(std::move(name), std::move(value), bLoading);
    int result = CControlBase::SetAttribute(name, value, bLoading);
    if (result >= 0) return result;

    // Writes the member directly, so an override of SetTitle does not run for the attribute, and
    // no redraw is requested here.
    if (name == L"title") {
        COrvObject::ExpandString(value);
        m_strTitle = value;
        return 1;
    }
    // "font" replaces face, size and style together, so the order in the element matters: a
    // "fontwidth" written after it overrides the size, one written before it is lost.
    if (name == L"font") return OnAttributeFont(std::move(value), bLoading);
    if (name == L"fontname") {
        COrvObject::ExpandString(value);
        m_strFont = value;
        return 1;
    }
    if (name == L"fontwidth") {
        m_nFontWidth = ParseDecimal(value);
        return 1;
    }
    // An unknown word leaves the alignment as it was and is refused. Success gives 0 here and 1 in
    // other branches; Load tests only for a negative result, so both count as accepted.
    if (name == L"valign") {
        if (value == L"top")
            m_uVAlignment = VALIGN_TOP;
        else if (value == L"middle")
            m_uVAlignment = VALIGN_MIDDLE;
        else if (value == L"bottom")
            m_uVAlignment = VALIGN_BOTTOM;
        else
            return E_FAIL;
        return 0;
    }
    if (name == L"align") {
        if (value == L"left")
            m_uAlignment = ALIGN_LEFT;
        else if (value == L"center")
            m_uAlignment = ALIGN_CENTER;
        else if (value == L"right")
            m_uAlignment = ALIGN_RIGHT;
        else
            return E_FAIL;
        return 0;
    }
    if (name == L"image") return OnAttributeImage(std::move(value), bLoading);
    if (name == L"skin") return OnAttributeSkin(std::move(value), bLoading);
    if (name == L"img-count") {
        int count = ParseDecimal(value);
        // A count below 1 is reported but not refused: "0" logs the line, SetImageCount stores 1,
        // and the attribute still succeeds.
        if (count < 1)
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Control %s: img-count %s taken as 1", m_strName.GetString(),
                                  value.GetString());
        const CXmlNode element = LoadingNode();
        // The hint is meant only for a picture that really loaded from this element. The log level
        // is tested before the attributes are walked, so a load without INFO logging skips that
        // work.
        if (bLoading && m_pImage && CLogWriter::WillWrite(OrvSystem::LOG_INFO) && PictureBeforeCount(element)) {
            const CString place = element.DescribePlace();
            OrvSystem::LogMessage(OrvSystem::LOG_INFO,
                                  L"Skin: <%s name=\"%s\"> (%s): img-count=\"%s\" comes after the picture, which stays "
                                  L"cut as it was; give img-count before image",
                                  element.GetName(), element.GetAttribute(L"name").GetValue(),
                                  place.IsEmpty() ? L"place not known" : place.GetString(), value.GetString());
        }
        // Only the count changes; the cell size is left alone. A 200 pixel wide picture loaded
        // under the default count of 4 has 50 pixel cells, and a later img-count of 2 leaves them
        // 50 wide.
        SetImageCount(count);
        return 1;
    }
    return E_FAIL;
}

int CControlBaseFont::OnAttributeFont(CString value, BOOL bLoading) {
    // An empty value returns without NoteRefusalLogged, so during a load the general line from
    // Load is the one that reports it.
    if (value.IsEmpty()) return E_FAIL;
    OrvFontInfo info;
    if (!OrvSystem::GetFont(value, info)) {
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Control %s: font %s is not in the skin", m_strName.GetString(),
                              value.GetString());
        // The line above already names the font, so Load is told not to log a second one. Face,
        // size and style keep their former values.
        NoteRefusalLogged();
        return E_FAIL;
    }
    m_strFont = info.face;
    m_nFontWidth = info.size;
    m_fontStyle = info.style;
    return bLoading ? 1 : 0;
}

int CControlBaseFont::OnAttributeImage(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    // The prefix stays on the value when it is handed over; GetSkin receives the name as written.
    if (StartsWithSkinPrefix(value)) return OnAttributeSkin(std::move(value), bLoading);
    return SetImage(value) ? (bLoading ? 1 : 0) : E_FAIL;
}

int CControlBaseFont::OnAttributeSkin(CString value, BOOL bLoading) {
    if (value.IsEmpty()) return E_FAIL;
    CString file = OrvSystem::GetSkin(value);
    if (file.IsEmpty()) {
        // The current image stays: nothing was tried.
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Control %s: image %s is not in the skin", m_strName.GetString(),
                              value.GetString());
        NoteRefusalLogged();
        return E_FAIL;
    }
    // The resolved value goes through SetImage, so a skin entry without a '.' is read as a
    // resource number, just like a direct "image" value.
    return SetImage(file) ? (bLoading ? 1 : 0) : E_FAIL;
}

// ---- setters ----------------------------------------------------------------------------------

void CControlBaseFont::SetTitle(CString title) { m_strTitle = std::move(title); }

CString CControlBaseFont::GetTitle() { return m_strTitle; }

// SetTitle is virtual, so a derived class stores the text in its own way before the redraw is
// requested. SetTitle in this class requests none.
void CControlBaseFont::SetControlTitle(CString title) {
    SetTitle(std::move(title));
    UpdateControl(TRUE, FALSE);
}

// Both values are stored before one redraw, where separate calls to the two setters below could
// cause two. Unchanged values cause none.
void CControlBaseFont::SetAlign(UINT align, UINT valign) {
    if (align == m_uAlignment && valign == m_uVAlignment) return;
    m_uAlignment = align;
    m_uVAlignment = valign;
    UpdateControl(TRUE, FALSE);
}

void CControlBaseFont::SetAlignment(UINT align) {
    if (align == m_uAlignment) return;
    m_uAlignment = align;
    UpdateControl(TRUE, FALSE);
}

void CControlBaseFont::SetVAlignment(UINT valign) {
    if (valign == m_uVAlignment) return;
    m_uVAlignment = valign;
    UpdateControl(TRUE, FALSE);
}

void CControlBaseFont::SetFont(CString face, int size, int style) {
    if (face == m_strFont && size == m_nFontWidth && style == m_fontStyle) return;
    m_strFont = OrvSystem::GetDefaultFont(face);
    m_nFontWidth = size;
    m_fontStyle = style;
    UpdateControl(TRUE, FALSE);
}

void CControlBaseFont::SetImageCount(int count) { m_nImagePicCount = count < 1 ? 1 : count; }

// A value other than centre or right falls back to 0, meaning left. These flags use bits 1 and 2
// and the vertical ones 4 and 8, so the two results can be combined without clashing.
UINT CControlBaseFont::GetAlignFlag(UINT align) {
    if (align == ALIGN_CENTER) return 1;
    if (align == ALIGN_RIGHT) return 2;
    return 0;
}

UINT CControlBaseFont::GetVAlignFlag(UINT valign) {
    if (valign == VALIGN_MIDDLE) return 4;
    if (valign == VALIGN_BOTTOM) return 8;
    return 0;
}

void CControlBaseFont::ApplyAlignment(Gdiplus::StringFormat& format) const {
    const Gdiplus::StringAlignment kAlign[3] = {Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter,
                                                Gdiplus::StringAlignmentFar};
    const UINT h = GetAlignFlag(m_uAlignment), v = GetVAlignFlag(m_uVAlignment);
    // The flags become indexes into the table: ALIGN_RIGHT gives flag 2, index 2, Far;
    // VALIGN_MIDDLE gives flag 4, index 1, Center. Anything else ends at Near.
    format.SetAlignment(kAlign[h == 1 ? 1 : h == 2 ? 2 : 0]);
    format.SetLineAlignment(kAlign[v == 4 ? 1 : v == 8 ? 2 : 0]);
}

// ---- images -----------------------------------------------------------------------------------

BOOL CControlBaseFont::SetImage(CString image) {
    // The '.' alone tells a file from a resource: "102" is tried as resource 102, "a.png" as a
    // file. Text that is not a number becomes 0 through _wtoi.
    if (image.Find(L'.') < 0) {
        UINT id = static_cast<UINT>(_wtoi(image));
        // Each attempt drops the current picture and fails silently, so the error is logged once
        // here, after both types have failed.
        if (SetImageResource(id, L"PNG") || SetImageResource(id, L"BMP")) return TRUE;
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Control %s: image resource %s could not be loaded",
                              m_strName.GetString(), image.GetString());
        NoteRefusalLogged();
        return FALSE;
    }
    return SetImageFile(image);
}

// Leaves the control's own strip and cell size untouched; the caller must delete the picture it
// receives.
BOOL CControlBaseFont::LoadImageValue(CString value, Gdiplus::Image*& out) const {
    out = nullptr;
    if (value.IsEmpty()) return FALSE;
    // Keeps the value as written for the log, because the next line may replace it with the
    // resolved name, or with nothing when the skin does not know it.
    const CString asked = value;
    if (StartsWithSkinPrefix(value)) value = OrvSystem::GetSkin(value);
    BOOL loaded = FALSE;
    if (value.IsEmpty()) {
        loaded = FALSE;
    } else if (value.Find(L'.') < 0) {
        UINT id = static_cast<UINT>(_wtoi(value));
        loaded = LoadImageFromResource(id, L"PNG", m_bImageUseECM, out) ||
                 LoadImageFromResource(id, L"BMP", m_bImageUseECM, out);
    } else {
        loaded = OrvSystem::LoadImageFile(value, m_bImageUseECM, out, FALSE);
    }
    if (loaded && out) return TRUE;
    // Covers a loader that reports failure yet left a picture behind; deleting null does nothing.
    // Callers can therefore rely on null whenever the result is FALSE.
    delete out;
    out = nullptr;
    // A picture that does not decode has had its one line.
    if (!OrvSystem::IsUndecodableImage(value))
        OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Control %s: image %s could not be loaded", m_strName.GetString(),
                              asked.GetString());
    return FALSE;
}

BOOL CControlBaseFont::SetImageFile(CString file) {
    DeleteImage();
    Gdiplus::Image* image = nullptr;
    if (!OrvSystem::LoadImageFile(file, m_bImageUseECM, image, FALSE) || !image) {
        if (!OrvSystem::IsUndecodableImage(file))
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"Control %s: image file %s could not be loaded",
                                  m_strName.GetString(), file.GetString());
        // Either line names the file; neither calls the attribute unknown.
        NoteRefusalLogged();
        return FALSE;
    }
    // The picture must be stored before OnImageLoaded, which reads its size through m_pImage
    // without a null check.
    m_pImage = image;
    OnImageLoaded();
    return TRUE;
}

BOOL CControlBaseFont::SetImageResource(UINT resourceId, CString resourceType) {
    DeleteImage();
    Gdiplus::Image* image = nullptr;
    if (!LoadImageFromResource(resourceId, resourceType, m_bImageUseECM, image) || !image) return FALSE;
    m_pImage = image;
    OnImageLoaded();
    return TRUE;
}

void CControlBaseFont::OnImageLoaded() {
    // Guards the division even if a derived class writes the protected count directly. The
    // division drops the remainder: 103 pixels with a count of 4 gives cells of 25, and the last 3
    // pixels belong to none.
    int count = m_nImagePicCount < 1 ? 1 : m_nImagePicCount;
    m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth()) / count;
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    UpdateControl(TRUE, FALSE);
}

std::unique_ptr<Gdiplus::Font> CControlBaseFont::CreateTitleFont() const {
    // A size of 0 or less yields no font, so callers have to handle null. Otherwise the caller
    // owns a newly made font on each call.
    if (m_nFontWidth <= 0) return nullptr;
    return CreatePixelFont(m_strFont, static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle);
}
