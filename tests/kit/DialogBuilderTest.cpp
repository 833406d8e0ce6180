/*
 * Checks how XML layouts become control trees and how zip skins are read or refused, using the
 * embedded gallery, inline XML and files in temporary folders. Some tests call CDialogBuilder
 * directly and own the root it returns; others open a LayoutHost, which builds the layout while
 * its window is created, and then look controls up by name. The skin source is set through static
 * calls and is shared by all tests here, so a test that installs a zip clears it again and a test
 * that reads from a folder clears the zip first.
 */
#include "GalleryNames.h"
#include "LayoutHost.h"
#include "ProbeWindow.h"
#include "TempDir.h"

#include "AttributeParsing.h"
#include "ResourceRegistry.h"
#include "WindowApi.h"
#include "controls/CContainerUI.h"
#include "controls/CLabelUI.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstring>
#include <fstream>

using namespace duikit;

namespace {

constexpr UINT kGalleryZipId = 900;

// A skin source for the length of one test.
class SkinFromEmbeddedZip {
public:
    SkinFromEmbeddedZip()
    {
        // A missing resource leaves ok false without calling SetResourceZip, so the test can stop
        // with a message of its own.
        const ResourceView zip = FindResource(kGalleryZipId, L"ZIPRES");
        ok = !zip.Empty() && CPaintManagerUI::SetResourceZip(zip.data, zip.size);
    }
    ~SkinFromEmbeddedZip() { CPaintManagerUI::ClearResourceZip(); }
    bool ok = false;
};

class Fancy : public CLabelUI {
public:
    const wchar_t* GetClass() const override { return L"Fancy"; }
};

class FancyFactory : public IDialogBuilderCallback {
public:
    // Counts every request, including those it declines with null, so a test can tell how often
    // the builder asked.
    CControlUI* CreateControl(std::wstring_view className) override
    {
        ++calls;
        return EqualsNoCase(className, L"fancy") ? new Fancy : nullptr;
    }
    int calls = 0;
};

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DialogBuilderTest, BuildsTheGalleryFromTheEmbeddedZipAndFindsEveryControl)
{
    SkinFromEmbeddedZip skin;
    ASSERT_TRUE(skin.ok) << "the test binary carries no gallery zip";
    LayoutHost host;
    // Open creates the window at 400 by 300 unless told otherwise, so the 760 by 520 expected
    // below must come from the layout.
    const HWND hwnd = host.Open(L"gallery.xml");
    for (const wchar_t* name : kGalleryControlNames)
        EXPECT_NE(host.Find(name), nullptr) << "missing control";
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(RectWidth(rc), 760) << "the layout's size replaces the creation size";
    EXPECT_EQ(RectHeight(rc), 520);
    EXPECT_EQ(host.pm.GetCaptionRect().bottom, 36);
    DestroyWindow(hwnd);
}

TEST(DialogBuilderTest, BuildsTheSameLayoutFromTheSkinFolder)
{
    CPaintManagerUI::ClearResourceZip();
    CPaintManagerUI::SetResourcePath(PICTAVO_GALLERY_DIR);
    LayoutHost host;
    const HWND hwnd = host.Open(L"gallery.xml");
    for (const wchar_t* name : kGalleryControlNames)
        EXPECT_NE(host.Find(name), nullptr);
    DestroyWindow(hwnd);
}

TEST(DialogBuilderTest, RefusesHostileLayouts)
{
    // The Window tag is a level too: nested(63) gives 63 containers inside it, 64 levels in all,
    // and nested(64) gives 65, the first depth that must fail.
    const auto nested = [](int depth) {
        std::wstring xml = L"<Window>";
        for (int i = 0; i < depth; ++i)
            xml += L"<Container>";
        for (int i = 0; i < depth; ++i)
            xml += L"</Container>";
        return xml + L"</Window>";
    };
    // The oversized case repeats one letter 4 << 20 = 4194304 times, so the markup around it takes
    // the document past 4 MiB even at one byte per letter.
    const struct {
        const char* trap;
        std::wstring xml;
        bool builds;
    } cases[] = {
        {"not well-formed", L"<Window><Label text=\"x\"></Window>", false},
        {"nested 64 deep is fine", nested(63), true},
        {"nested 65 deep", nested(64), false},
        {"larger than 4 MiB", L"<Window><Label text=\"" + std::wstring(4u << 20, L'a') + L"\"/></Window>", false},
        {"no control at all", L"<Window><Font id=\"1\" size=\"9\"/></Window>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        CDialogBuilder builder;
        CControlUI* root = builder.Create(c.xml);
        EXPECT_EQ(root != nullptr, c.builds) << builder.GetLastError().size();
        // Success and error text must agree: a built tree leaves the error empty, and a refusal
        // must set it.
        EXPECT_EQ(builder.GetLastError().empty(), c.builds);
        // The caller owns the root; for the refused cases this deletes null, which does nothing.
        delete root;
    }
}

TEST(DialogBuilderTest, ExpandsNoEntityOfTheDocumentsOwn)
{
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(
        builder.Create(L"<!DOCTYPE w [<!ENTITY a \"AAAAAAAAAA\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                       L"<Window><Label name=\"l\" text=\"&b; &amp; &#x4E2D;\"/></Window>"));
    ASSERT_NE(root, nullptr);
    // The document's own entity stays as literal text instead of growing to fifty letters, while
    // the predefined ampersand and the numeric character reference are still decoded.
    EXPECT_EQ(root->GetText(), L"&b; & \u4E2D");
}

TEST(DialogBuilderTest, AsksTheCallbackOnlyForTagsTheKitDoesNotKnow)
{
    FancyFactory factory;
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.Create(L"<VerticalLayout><Label/><fancy name=\"f\"/><Unknown "
                                                    L"name=\"u\"><Label name=\"inner\"/></Unknown></VerticalLayout>",
                                                    &factory));
    ASSERT_NE(root, nullptr);
    auto* container = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
    ASSERT_EQ(container->GetCount(), 2) << "an unknown tag is left out with everything inside it";
    EXPECT_STREQ(container->GetItemAt(1)->GetClass(), L"Fancy");
    // One call is for fancy, which the factory makes, and one for Unknown, which it declines. The
    // layout and label tags cause no call, nor does the label inside Unknown, since its parent was
    // dropped.
    EXPECT_EQ(factory.calls, 2);
}

TEST(DialogBuilderTest, BuildsRowsFromTheKeptTemplateWithoutReadingAgain)
{
    const TempDir dir;
    WriteTextFile(dir / "row.xml",
                  "<HorizontalLayout name=\"row\"><Label name=\"cell\" text=\"一\"/></HorizontalLayout>");
    CPaintManagerUI::ClearResourceZip();
    CPaintManagerUI::SetResourcePath(dir.path().wstring());
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> first(builder.Create(L"row.xml"));
    ASSERT_NE(first, nullptr);
    // With the file gone, the second Create can succeed only from what the builder kept from the
    // first.
    std::filesystem::remove(dir / "row.xml");
    std::unique_ptr<CControlUI> second(builder.Create());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->GetName(), L"row");
}

TEST(DialogBuilderTest, ClassDefaultsComeBeforeTheControlsOwnAttributes)
{
    LayoutHost host;
    // The default's value is itself an attribute list with its quotes escaped. The plain label
    // takes both colour and font from it, while the other label's own textcolor must win over the
    // default, which works only if defaults are applied first.
    const HWND hwnd =
        host.Open(L"<Window><Default name=\"Label\" value=\"textcolor=&quot;#FFFF0000&quot; font=&quot;3&quot;\"/>"
                  L"<VerticalLayout><Label name=\"plain\"/><Label name=\"own\" "
                  L"textcolor=\"#FF00FF00\"/></VerticalLayout></Window>");
    auto* plain = static_cast<CLabelUI*>(host.Find(L"plain"));
    auto* own = static_cast<CLabelUI*>(host.Find(L"own"));
    ASSERT_TRUE(plain && own);
    EXPECT_EQ(plain->GetTextColor(), 0xFFFF0000u);
    EXPECT_EQ(plain->GetFont(), 3);
    EXPECT_EQ(own->GetTextColor(), 0xFF00FF00u);
    DestroyWindow(hwnd);
}

// Writes a zip with one stored (uncompressed) entry; returns the offset of its data.
long WriteStoredZip(const std::filesystem::path& file, const char* name, const std::string& data)
{
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    // Method 0 stores the data as it is, and the last 0 turns off the zip64 extra field. Both
    // matter to the returned offset and to the test that alters a data byte in place.
    zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    // A local file header has 30 fixed bytes followed by the name, and no extra field is written
    // here. For "a.xml" the data therefore starts at 30 + 5 = 35.
    return 30 + static_cast<long>(std::strlen(name));
}

TEST(ResourceZipTest, ReadsEntriesWhateverTheCaseAndSeparator)
{
    const TempDir dir;
    WriteStoredZip(dir / "skin.zip", "img/Logo.PNG", "bytes");
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip((dir / "skin.zip").wstring()));
    // The spellings differ from the stored name in separator, in case, or not at all; each must
    // reach the same entry.
    for (const wchar_t* name : {L"img/Logo.PNG", L"img\\logo.png", L"IMG/LOGO.png"}) {
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(CPaintManagerUI::LoadResource(name, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
    }
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(CPaintManagerUI::LoadResource(L"img/other.png", bytes));
    CPaintManagerUI::ClearResourceZip();
}

TEST(ResourceZipTest, RefusesDamagedZips)
{
    const TempDir dir;
    const long dataOffset = WriteStoredZip(dir / "good.zip", "a.xml", "<Label/>");
    const std::string good = ReadBytes(dir / "good.zip");

    std::string badCrc = good;
    // Flipping one bit turns the opening '<' (0x3C) into 0x1C. The sizes and the recorded CRC stay
    // as they were, so the zip still opens and the damage shows only when the entry is read.
    badCrc[static_cast<size_t>(dataOffset)] ^= 0x20;  // same size, different bytes
    WriteTextFile(dir / "zip-entry-with-bad-crc.zip", badCrc);
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip((dir / "zip-entry-with-bad-crc.zip").wstring()));
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(CPaintManagerUI::LoadResource(L"a.xml", bytes)) << "an entry failing its CRC must read as missing";
    CPaintManagerUI::ClearResourceZip();

    // A zip's central directory lies at its end, so the first half has none and the zip must be
    // refused on opening, not on the first read.
    WriteTextFile(dir / "zip-truncated.zip", good.substr(0, good.size() / 2));
    EXPECT_FALSE(CPaintManagerUI::SetResourceZip((dir / "zip-truncated.zip").wstring()));
    EXPECT_FALSE(CPaintManagerUI::IsResourceZip());
}

}  // namespace
