// Object base: ids, the "id" and "name" attributes, object matching, handlers and attribute loading.
#include <gtest/gtest.h>
#include "core/system/COrvHandler.h"
#include "core/model/COrvObject.h"
#include "core/model/CStandInControl.h"
#include "core/xml/CXmlDocument.h"
#include "tests/core/CControlBaseTestApi.h"

namespace {
// The base class gets first go at an attribute; a negative result means it did not know the name,
// and then "color" is recorded. Other names still fail, which lets a test see how Load treats a
// refusal.
class CountingObject : public COrvObject {
public:
    int SetAttribute(CString name, CString value, BOOL bLoading) override {
        int r = COrvObject::SetAttribute(name, value, bLoading);
        if (r >= 0) return r;
        if (name == L"color") {
            seen += name + L"=" + value + L";";
            return 0;
        }
        return E_FAIL;
    }
    BOOL OnAttributesLoaded() override {
        ++loadedCalls;
        return TRUE;
    }
    CString seen;
    int loadedCalls = 0;
};

// The document belongs to the caller and so stays alive while the returned node is in use. The
// text must have "e" as its root element.
CXmlNode FirstElement(CXmlDocument& doc, LPCWSTR text) {
    doc.LoadText(text);
    return doc.GetChild(L"e");
}
}  // namespace

TEST(COrvObjectTest, ConsecutiveObjectsGetConsecutiveIds) {
    // The ids follow each other because nothing else is made between the two objects. Another
    // object created in between would break the comparison.
    COrvObject a, b;
    EXPECT_EQ(b.GetID(), a.GetID() + 1);
    EXPECT_TRUE(a.GetName().IsEmpty());
    EXPECT_EQ(a.GetRect(), CRect(0, 0, 0, 0));
    EXPECT_EQ(a.GetHandler(), nullptr);
    EXPECT_EQ(a.GetClassName(), nullptr);
    EXPECT_EQ(a.GetBaseClassName(), nullptr);
    EXPECT_FALSE(a.IsClass(L"div"));
}

TEST(COrvObjectTest, IdAttributeReadsLeadingDecimalDigits) {
    struct Case {
        LPCWSTR value;
        UINT expected;
    };
    // Reading stops at the first character that is no digit: "12ab" gives 12. A plus sign in front
    // is accepted, but a leading blank is not skipped and gives 0. SetAttribute answers 1 even
    // when no number was found.
    const Case cases[] = {{L"42", 42}, {L"12ab", 12}, {L"ab", 0}, {L"", 0}, {L"+9", 9}, {L" 5", 0}};
    for (const Case& c : cases) {
        COrvObject o;
        EXPECT_EQ(o.SetAttribute(L"id", c.value, TRUE), 1);
        EXPECT_EQ(o.GetID(), c.expected) << CString(c.value).ToUtf8();
    }
}

TEST(COrvObjectTest, NameIsStoredUnexpandedAndUnknownNamesFail) {
    COrvObject o;
    EXPECT_EQ(o.SetAttribute(L"name", L"[title]", FALSE), 1);
    EXPECT_EQ(o.GetName(), L"[title]");
    // Attribute names are compared with case, so "Name" is unknown to the base object. A refused
    // attribute leaves the stored name as it was.
    EXPECT_EQ(o.SetAttribute(L"Name", L"x", TRUE), E_FAIL);
    EXPECT_EQ(o.SetAttribute(L"pos", L"1,2", TRUE), E_FAIL);
    EXPECT_EQ(o.GetName(), L"[title]");
}

TEST(COrvObjectTest, IsThisObjectNeedsBothKeys) {
    COrvObject o;
    o.SetName(L"ok");
    struct Case {
        UINT id;
        LPCWSTR name;
        BOOL expected;
    };
    // Both keys must be given, a non-zero id and a non-empty name, but one of them matching is
    // enough: id 7 with "ok" matches by name, and the right id with "other" matches by id. Names
    // are compared with case.
    const Case cases[] = {
        {o.GetID(), L"", FALSE},     {0, L"ok", FALSE},    {0, L"", FALSE},   {7, L"ok", TRUE},
        {o.GetID(), L"other", TRUE}, {7, L"other", FALSE}, {7, L"OK", FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(o.IsThisObject(c.id, c.name), c.expected) << c.id;
    COrvObject unnamed;
    EXPECT_FALSE(unnamed.IsThisObject(unnamed.GetID(), L""));  // an empty key never matches an empty name
}

TEST(COrvObjectTest, SetHandlerAttachesAndRefusesNull) {
    COrvObject o;
    COrvHandler h;
    EXPECT_FALSE(o.SetHandler(nullptr));
    EXPECT_EQ(o.GetHandler(), nullptr);
    EXPECT_TRUE(o.SetHandler(&h));
    EXPECT_EQ(o.GetHandler(), &h);
    // The link is made in both directions: the object keeps the handler, and the handler learns
    // its object.
    EXPECT_EQ(h.GetAttachedObject(), &o);
}

TEST(COrvObjectTest, LoadSkipsUnknownAttributesAndCallsHookOnce) {
    CXmlDocument doc;
    CountingObject o;
    EXPECT_TRUE(o.Load(FirstElement(doc, L"<e junk=\"1\" color=\"red\" name=\"n\" id=\"77\" more=\"x\"/>"), TRUE));
    EXPECT_EQ(o.seen, L"color=red;");
    EXPECT_EQ(o.GetName(), L"n");
    EXPECT_EQ(o.GetID(), 77u);
    EXPECT_EQ(o.loadedCalls, 1);
    CountingObject empty;
    EXPECT_TRUE(empty.Load(CXmlNode(), TRUE));  // an invalid node loads nothing
    // The hook runs once for a load, even when the node had no attributes to give.
    EXPECT_EQ(empty.loadedCalls, 1);
}

TEST(COrvObjectTest, PosIsAppliedLastWhateverTheOrder) {
    CRecordingParent parent(CRect(0, 0, 200, 100));
    struct Case {
        LPCWSTR xml;
        CRect expected;
    };
    // The size is added to the position, so x 10 with width 80 ends at 90 and y 20 with height 30
    // ends at 50. Without a size the rectangle is empty at its position, and an empty "pos" leaves
    // the origin at 0,0.
    const Case cases[] = {
        {L"<e pos=\"10,20\" width=\"80\" height=\"30\"/>", CRect(10, 20, 90, 50)},
        {L"<e width=\"80\" pos=\"10,20\" height=\"30\"/>", CRect(10, 20, 90, 50)},
        {L"<e width=\"80\" height=\"30\" pos=\"10,20\"/>", CRect(10, 20, 90, 50)},
        {L"<e pos=\"10,20\"/>", CRect(10, 20, 10, 20)},
        {L"<e pos=\"\" width=\"5\"/>", CRect(0, 0, 5, 0)},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        CStandInControl ctrl(nullptr, &parent, L"button");
        ctrl.Load(FirstElement(doc, c.xml), TRUE);
        EXPECT_EQ(ctrl.GetRect(), c.expected) << CString(c.xml).ToUtf8();
    }
}
