// The item controls' own pictures: parsing their values and loading their files.
#include "controls/items/ItemPicture.h"
#include "core/system/OrvSystem.h"

void ParseItemPicture(CString value, int& index, CString& file) {
    index = -1;
    file.Empty();
    if (value.Left(5) == L"skin:") value = OrvSystem::GetSkin(value);
    if (value.IsEmpty()) return;
    if (value.Find(L'.') >= 0)
        file = value;
    else
        index = _wtoi(value);
}

BOOL LoadItemPictureFile(const CString& file, BOOL useIcm, LPCTSTR kind, const CString& owner,
                         std::unique_ptr<Gdiplus::Image>& image, CSize& size) {
    image.reset();
    size = CSize(0, 0);
    Gdiplus::Image* loaded = nullptr;
    if (!OrvSystem::LoadImageFile(file, useIcm, loaded) || !loaded) {
        delete loaded;
        // A picture that does not decode has had its one line.
        if (!OrvSystem::IsUndecodableImage(file))
            OrvSystem::LogMessage(OrvSystem::LOG_ERROR, L"%s %s: image %s could not be loaded", kind, owner.GetString(),
                                  file.GetString());
        return FALSE;
    }
    image.reset(loaded);
    size = CSize(static_cast<int>(loaded->GetWidth()), static_cast<int>(loaded->GetHeight()));
    return TRUE;
}
