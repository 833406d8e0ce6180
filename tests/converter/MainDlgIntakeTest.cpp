/*
 * Checks how files get into the tabs and how the window behaves around a conversion. Files arrive
 * through a dialog, a folder or a drop, with the system dialogs replaced by prepared answers; the
 * tests then compare rows, items, toasts and the lists of requested dialogs and opened targets.
 * Many paths are invented, because a row needs no existing file until a run starts. Only the busy
 * test starts a run, and it holds the input so that the tab stays busy while every refusal is
 * tried.
 */
#include "MainWindowFixture.h"

#include "ConfigFile.h"
#include "ConversionWorker.h"
#include "ConverterMessages.h"
#include "EngineFixtures.h"
#include "FileTypes.h"
#include "HeldInput.h"
#include "InputSimulation.h"
#include "KitConstants.h"
#include "KitGeometry.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "TabTable.h"
#include "WindowApi.h"
#include "controls/CComboUI.h"
#include "controls/COptionUI.h"
#include "controls/CTabLayoutUI.h"

#include <fstream>
#include <stdexcept>

using namespace duikit;

namespace {

// Writes a single byte, which is no valid image but enough for tests that only take files in. The
// parent folder is created first because opening a stream does not create folders, as "sub/f.png"
// would need.
void Touch(const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(file) << "x";
}

// The index of the drop-down entry that reads `text`, or -1.
int EntryReading(CComboUI* combo, const std::wstring& text)
{
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemAt(i)->GetText() == text)
            return i;
    return -1;
}

// Returns the type labels in item order, a short way to compare both which files were taken and in
// what order.
std::vector<std::wstring> Labels(const CConversionTab& tab)
{
    std::vector<std::wstring> labels;
    for (const auto& item : tab.GetItems())
        labels.push_back(item->typeLabel);
    return labels;
}

// Needs no window, since the rules are plain functions. Only the last ending counts, so
// "archive.png.zip" is unknown, and so is "/a/png", which has no dot. A known type is not accepted
// everywhere: psd has its own label but the compression tab refuses it.
TEST(FileTypes, ClassifiesAndAcceptsByTheEndingWhateverItsCase)
{
    const struct {
        const wchar_t* path;
        const wchar_t* label;
        bool normal, heic, compress;
    } cases[] = {
        {L"/Fotos/IMG_01.JPG", L"jpg", true, false, true},
        {L"/a/photo.jpeg", L"jpeg", true, false, true},
        {L"/a/Photo.Png", L"png", true, false, true},
        {L"/a/scan.BMP", L"bmp", true, false, true},
        {L"/a/layers.psd", L"psd", true, false, false},
        {L"/a/phone.HEIC", L"heic", false, true, false},
        {L"/a/notes.txt", L"unknow", false, false, false},
        {L"/a/png", L"unknow", false, false, false},
        {L"/a/archive.png.zip", L"unknow", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(ClassifyExtension(c.path), c.label);
        EXPECT_EQ(IsAcceptedForTab(TabKind::Normal, c.path), c.normal);
        EXPECT_EQ(IsAcceptedForTab(TabKind::Heic, c.path), c.heic);
        EXPECT_EQ(IsAcceptedForTab(TabKind::Compress, c.path), c.compress);
    }
    // B and C become lower case while the Ä beside them stays, as do the Chinese characters; the
    // drive letter folds like the rest.
    EXPECT_EQ(FoldToLowerCase(L"D:/Fotos/ÄBC_照片.JPG"), L"d:/fotos/Äbc_照片.jpg") << "only A to Z fold";
}

// Looks up 56 names: 20 single controls, and 12 that exist once per tab under the prefixes nc_,
// hc_ and cc_. A control renamed in the layout is then found here by name.
TEST_F(MainWindowTest, EveryControlTheWindowUsesIsInTheLayout)
{
    std::vector<std::wstring> names = {L"title",        L"btn_mycenter", L"btn_login",   L"btn_contact", L"btn_help",
                                       L"minBtn",       L"closeBtn",     L"main_tab",    L"op_normal",   L"op_heic",
                                       L"op_compress",  L"conv_tab",     L"version_txt", L"wkePay",      L"load_layout",
                                       L"loadErrorImg", L"loadingAnim",  L"loadingTxt",  L"btnRefresh",  L"btn_back"};
    for (const wchar_t* prefix : {L"nc_", L"hc_", L"cc_"})
        for (const wchar_t* name :
             {L"list", L"btn_drag", L"btn_add_file", L"btn_add_folder", L"btn_clear", L"radio_png", L"radio_jpg",
              L"radio_bmp", L"edit_path", L"btn_modify_path", L"btn_start_conv", L"btn_cancel_conv"})
            names.push_back(std::wstring(prefix) + name);
    // A missing control does not end the loop, so one run lists every name that is absent.
    for (const auto& name : names)
        EXPECT_NE(Control(name), nullptr) << testing::PrintToString(name);

    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(RectWidth(client), 1000);
    EXPECT_EQ(RectHeight(client), 640);
    // The result is zero only when both style bits are off.
    EXPECT_FALSE(GetWindowLong(hwnd, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX)) << "neither resized nor maximised";

    Tab(TabKind::Compress).AddFiles({L"/x/a.png"});
    // The parts are looked up below one row, because every row of a list carries the same part
    // names.
    CControlUI* row = Tab(TabKind::Compress).GetList()->GetItemAt(0);
    for (const wchar_t* part : {L"item_file_name", L"file_name", L"item_file_type", L"file_type", L"item_out_type",
                                L"combo_out_type", L"item_status", L"progress", L"progress_value", L"error_info",
                                L"item_op", L"op_folder", L"op_scan", L"op_setting", L"op_del"})
        EXPECT_NE(window->GetPaintManager().FindSubControlByName(row, part), nullptr) << testing::PrintToString(part);
}

// The prepared answer mixes accepted and refused files. Refused ones must vanish without
// disturbing the order of the rest, and the accepted ones keep their spelling, such as the
// upper-case ending of "Sommer Foto.JPG".
TEST_F(MainWindowTest, TheDialogAddsTheAcceptedFilesWithTheirPathsAsTheFileSystemSpellsThem)
{
    const std::wstring folder = Wide(Inputs());
    // The dialog's filter and the tab's own check are separate: the normal tab's dialog offers all
    // files, so notes.txt can be chosen and is dropped afterwards. Filter names are compared
    // exactly, including the leading space of the JPEG entry.
    const struct {
        TabKind tab;
        std::vector<std::wstring> filters;
        std::vector<std::wstring> chosen;
        std::vector<std::wstring> kept;
    } cases[] = {
        {TabKind::Normal,
         {L"图片(*.*)"},
         {L"Sommer Foto.JPG", L"照片 一.png", L"notes.txt", L"Layers.PSD", L"phone.heic"},
         {L"Sommer Foto.JPG", L"照片 一.png", L"Layers.PSD"}},
        {TabKind::Heic, {L"图片(*.heic)"}, {L"IMG 7.HEIC", L"a.png"}, {L"IMG 7.HEIC"}},
        {TabKind::Compress,
         {L"PNG(*.png)", L"JPG(*.jpg)", L" JPEG(*.jpeg)"},
         {L"b.bmp", L"c.jpeg", L"d.psd"},
         {L"b.bmp", L"c.jpeg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tab));
        std::vector<std::wstring> chosen, kept;
        for (const auto& name : c.chosen)
            chosen.push_back(folder + L"/" + name);
        for (const auto& name : c.kept)
            kept.push_back(folder + L"/" + name);
        // Forgets the previous case's request, so that entry 0 below belongs to this one.
        openRequests.clear();
        AnswerOpenDialogWith(chosen);
        Tab(c.tab).AddFilesByDialog();
        ASSERT_EQ(openRequests.size(), 1u);
        std::vector<std::wstring> filters;
        for (const auto& filter : openRequests[0].filters)
            filters.push_back(filter.name);
        EXPECT_EQ(filters, c.filters);
        EXPECT_TRUE(openRequests[0].multiSelect);
        EXPECT_EQ(RowNames(c.tab), kept);
    }
}

// The text file, the HEIC picture and the file in the subfolder must all be left out.
TEST_F(MainWindowTest, AFolderAddsOnlyTheAcceptedFilesDirectlyInIt)
{
    for (const char* name : {"a.png", "B.JPG", "c.txt", "d.heic", "e.psd", "sub/f.png"})
        Touch(Inputs() / name);
    AnswerFolderPickerWith(Wide(Inputs()));
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_add_folder"));
    const std::wstring folder = Wide(Inputs());
    // The expected order puts B.JPG before a.png, since upper-case letters sort before lower-case
    // ones by character code.
    EXPECT_EQ(RowNames(TabKind::Normal),
              (std::vector<std::wstring>{folder + L"/B.JPG", folder + L"/a.png", folder + L"/e.psd"}));
    EXPECT_EQ(Labels(Tab(TabKind::Normal)), (std::vector<std::wstring>{L"jpg", L"png", L"psd"}));
}

// The same kind of drop gives different rows depending on the page shown: phone.heic is refused on
// the normal tab and taken on the HEIC tab.
TEST_F(MainWindowTest, DroppedFilesGoToTheTabShownAndOnlyThoseItAccepts)
{
    const std::wstring folder = Wide(Inputs());
    const struct {
        const wchar_t* page;
        TabKind tab;
        std::vector<std::wstring> dropped;
        std::vector<std::wstring> labels;
    } cases[] = {
        {L"op_normal", TabKind::Normal, {L"IMG_01.JPG", L"phone.heic", L"art.psd"}, {L"jpg", L"psd"}},
        {L"op_heic", TabKind::Heic, {L"phone.heic", L"IMG_01.JPG"}, {L"heic"}},
        {L"op_compress", TabKind::Compress, {L"art.psd", L"scan.bmp", L"photo.jpeg"}, {L"bmp", L"jpeg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.page)));
        ASSERT_TRUE(SimulateClickOn(hwnd, c.page));
        std::vector<std::wstring> paths;
        for (const auto& name : c.dropped) {
            Touch(Inputs() / name);
            paths.push_back(folder + L"/" + name);
        }
        ASSERT_TRUE(SimulateFileDrop(hwnd, paths));
        // The drop may still be waiting in the queue, so messages are pumped until rows appear. If
        // none do, the pump gives up at the deadline and the label check below fails.
        PumpMessagesUntil([&] { return !Tab(c.tab).GetItems().empty(); }, kDeadlineMs);
        EXPECT_EQ(Labels(Tab(c.tab)), c.labels);
    }
    // A drop while the web page is shown adds nothing.
    ASSERT_TRUE(SimulateClickOn(hwnd, L"btn_login"));
    ASSERT_TRUE(SimulateFileDrop(hwnd, {folder + L"/scan.bmp"}));
    PumpPendingMessages();
    // The compression tab was the last one shown and took two files; a third row would mean the
    // drop had gone to it behind the web page.
    EXPECT_EQ(Tab(TabKind::Compress).GetItems().size(), 2u);
}

// Follows one list through a series of changes: 1, 2, 3; without 2 it is 1, 3; then 4, 2 and 5 are
// added, and 1 is deleted, which leaves 3, 4, 2, 5.
TEST_F(MainWindowTest, RowsStayInIdOrderThroughAddsDeletesAndClearsAndTheDragHintFollows)
{
    CConversionTab& tab = Tab(TabKind::Normal);
    CControlUI* hint = Control(L"nc_btn_drag");
    EXPECT_TRUE(hint->IsVisible());
    tab.AddFiles({L"/p/1.png", L"/p/2.png", L"/p/3.png"});
    EXPECT_FALSE(hint->IsVisible());
    tab.OnRowButton(RowPart(TabKind::Normal, 1, L"op_del"));
    tab.AddFiles({L"/p/4.png"});
    tab.AddFiles({L"/p/2.png", L"/p/5.png"});
    tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_del"));
    EXPECT_EQ(RowNames(TabKind::Normal),
              (std::vector<std::wstring>{L"/p/3.png", L"/p/4.png", L"/p/2.png", L"/p/5.png"}));
    // The list's rows and the tab's items are two collections that must change together, so their
    // ids have to agree in number and order.
    EXPECT_EQ(RowIds(TabKind::Normal), ItemIds(TabKind::Normal));
    const std::vector<int> ids = RowIds(TabKind::Normal);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // In a sorted list equal ids would stand next to each other, so this finds any duplicate.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "the same file twice gets two ids";

    // Deletes from the front, since the remaining rows move up and index 0 is valid for as long as
    // the list has rows.
    while (tab.GetList()->GetCount() > 0)
        tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_del"));
    EXPECT_TRUE(hint->IsVisible()) << "deleting the last row shows the hint";
    tab.AddFiles({L"/p/6.png"});
    // Clearing is a second way to empty the list, and it has to bring the hint back as well.
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_clear"));
    EXPECT_TRUE(hint->IsVisible());
    EXPECT_TRUE(tab.GetItems().empty());
    tab.AddFiles({L"/p/7.png"});
    // The last id in use before the clearing was the highest, so a greater one shows that
    // numbering simply goes on.
    EXPECT_GT(RowIds(TabKind::Normal).front(), ids.back()) << "clearing does not reset the ids";
}

// The option works in three ways: it overwrites the rows already there, leaves other tabs alone
// and becomes the default for rows added later.
TEST_F(MainWindowTest, AnOutputOptionSetsEveryRowOfItsTabOnly)
{
    Tab(TabKind::Normal).AddFiles({L"/p/a.png", L"/p/b.png"});
    Tab(TabKind::Compress).AddFiles({L"/p/c.png"});
    auto* combo = static_cast<CComboUI*>(RowPart(TabKind::Normal, 1, L"combo_out_type"));
    // Gives one row a format of its own first, so the click on the option has a differing choice
    // to overwrite.
    combo->SelectItem(EntryReading(combo, L"bmp"));
    EXPECT_EQ(Tab(TabKind::Normal).GetItems()[1]->outputType, OutputFormat::Bmp) << "the row's combo sets its item";

    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_radio_jpg"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Tab(TabKind::Normal).GetItems()[i]->outputType, OutputFormat::Jpeg);
        auto* rowCombo = static_cast<CComboUI*>(RowPart(TabKind::Normal, i, L"combo_out_type"));
        // The drop-down must follow the item, or the row would show a format other than the one it
        // converts to.
        EXPECT_EQ(rowCombo->GetCurSel(), EntryReading(rowCombo, L"jpg"));
    }
    EXPECT_EQ(Tab(TabKind::Compress).GetItems()[0]->outputType, OutputFormat::Png);
    Tab(TabKind::Normal).AddFiles({L"/p/d.png"});
    EXPECT_EQ(Tab(TabKind::Normal).GetItems()[2]->outputType, OutputFormat::Jpeg) << "new items take the tab's option";
}

// The position in outputFormats is the shared order: entry i of the table must be entry i of the
// drop-down, and its extension also completes the option's name, as in "nc_radio_jpg".
TEST_F(MainWindowTest, EachTabOffersItsFormatsInTheSameOrderInItsOptionsAndItsRowsDropDown)
{
    for (const TabRules& rules : kTabTable) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(rules.prefix)));
        ASSERT_TRUE(SimulateClickOn(hwnd, rules.pageOption));
        // AddFiles takes a .png on the HEIC tab too; files are sorted out by their ending earlier,
        // in the dialog, folder and drop routes.
        Tab(rules.kind).AddFiles({L"/p/a.png"});
        auto* combo = static_cast<CComboUI*>(RowPart(rules.kind, 0, L"combo_out_type"));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->GetCount(), static_cast<int>(rules.outputFormats.size()));
        for (std::size_t i = 0; i < rules.outputFormats.size(); ++i) {
            const std::wstring extension = ExtensionFor(rules.outputFormats[i]);
            SCOPED_TRACE(testing::PrintToString(extension));
            EXPECT_EQ(combo->GetItemAt(static_cast<int>(i))->GetText(), extension);
            ASSERT_TRUE(SimulateClickOn(hwnd, std::wstring(rules.prefix) + L"radio_" + extension));
            // One click must reach both the item's format and the row's selection.
            EXPECT_EQ(Tab(rules.kind).GetItems()[0]->outputType, rules.outputFormats[i]);
            EXPECT_EQ(combo->GetCurSel(), static_cast<int>(i));
        }
    }
}

// Tries the values just outside the table on either side, kTabCount and -1. Each way of naming a
// tab has to throw instead of reading past the table, and the worker's constructor does so as
// well.
TEST_F(MainWindowTest, AskingAfterATabThatDoesNotExistIsAnError)
{
    for (const TabKind missing : {static_cast<TabKind>(kTabCount), static_cast<TabKind>(-1)}) {
        SCOPED_TRACE(static_cast<int>(missing));
        EXPECT_THROW(RulesOf(missing), std::out_of_range);
        EXPECT_THROW(window->IsTabBusy(missing), std::out_of_range);
        EXPECT_THROW(window->GetTab(missing), std::out_of_range);
        EXPECT_THROW(IsAcceptedForTab(missing, L"/p/a.png"), std::out_of_range);
        EXPECT_THROW(ConversionWorker(missing, [](std::unique_ptr<ConversionResult>) {}), std::out_of_range);
    }
    // A valid tab still gets a normal answer after the refused calls.
    EXPECT_FALSE(window->IsTabBusy(TabKind::Compress));
}

TEST_F(MainWindowTest, ABusyTabRefusesChangesWithAToastAndLeavesTheOtherTabsAlone)
{
    ASSERT_TRUE(SimulateClickOn(hwnd, L"op_normal"));
    CConversionTab& tab = Tab(TabKind::Normal);
    // Keeps the run going for as long as the cases need; an ordinary small picture could be
    // finished before the first refusal is tried.
    HeldInput held(Inputs() / "held.png", ReadTextFile(FixturePath("quadrants.png")));
    tab.AddFiles({Wide(held.path())});
    tab.StartConversion();
    // Busy must be true as soon as StartConversion returns, before any message is pumped.
    ASSERT_TRUE(tab.IsBusy());
    EXPECT_FALSE(Control(L"nc_btn_start_conv")->IsVisible());
    EXPECT_TRUE(Control(L"nc_btn_cancel_conv")->IsVisible());

    // The toasts differ in their last word, which names the refused action: add, clear, open,
    // view, change or delete. The output folder is refused even though only one tab is busy,
    // because all tabs share it.
    const struct {
        const char* what;
        std::function<void()> act;
        const wchar_t* toast;
    } cases[] = {
        {"add files", [&] { tab.AddFilesByDialog(); }, L"正在处理数据中，请稍后添加..."},
        {"add folder", [&] { tab.AddFolder(); }, L"正在处理数据中，请稍后添加..."},
        {"add", [&] { tab.AddFiles({L"/p/x.png"}); }, L"正在处理数据中，请稍后添加..."},
        {"clear", [&] { tab.ClearList(); }, L"正在处理数据中，请稍后清空..."},
        {"open folder", [&] { tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_folder")); },
         L"正在处理数据中，请稍后打开..."},
        {"view", [&] { tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_scan")); }, L"正在处理数据中，请稍后查看..."},
        {"settings", [&] { tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_setting")); },
         L"正在处理数据中，请稍后修改..."},
        {"delete", [&] { tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_del")); }, L"正在处理数据中，请稍后删除..."},
        {"output folder", [&] { window->ChooseOutputFolder(); }, L"有数据正在处理中，请稍后修改..."},
    };
    bool dialogShown = false;
    // The assignment sets the flag and is also the return value, so a dialog that does open is
    // noticed and counts as answered.
    SetOpenFileDialogAnswer([&](const TOpenFileRequest&, std::vector<std::wstring>&) { return dialogShown = true; });
    SetFolderDialogAnswer([&](const TFolderRequest&, std::wstring&) { return dialogShown = true; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(OpenToastTexts(), std::vector<std::wstring>{c.toast});
        // Without this the next case would find the old toast in its list too.
        CloseToasts();
    }
    EXPECT_FALSE(dialogShown);
    // Still one item, so neither the refused add nor the refused delete or clear has touched the
    // list.
    EXPECT_EQ(tab.GetItems().size(), 1u);

    // A click on the busy tab's option is swallowed; the option stays.
    auto* png = static_cast<COptionUI*>(Control(L"nc_radio_png"));
    auto* bmp = static_cast<COptionUI*>(Control(L"nc_radio_bmp"));
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_radio_bmp"));
    EXPECT_EQ(OpenToastTexts(), std::vector<std::wstring>{L"正在处理数据中，请稍后修改..."});
    EXPECT_TRUE(png->IsSelected());
    EXPECT_FALSE(bmp->IsSelected());
    CloseToasts();
    // Another tab's option still reacts.
    ASSERT_TRUE(SimulateClickOn(hwnd, L"op_heic"));
    ASSERT_TRUE(SimulateClickOn(hwnd, L"hc_radio_bmp"));
    EXPECT_TRUE(static_cast<COptionUI*>(Control(L"hc_radio_bmp"))->IsSelected());
    EXPECT_TRUE(OpenToastTexts().empty());

    // The run can end only after the release, so this has to come before the wait.
    ASSERT_TRUE(held.Release());
    ASSERT_TRUE(WaitUntilIdle(TabKind::Normal));
    // The HEIC page is still shown from the check above; the normal page has to be back before its
    // buttons can count as visible.
    ASSERT_TRUE(SimulateClickOn(hwnd, L"op_normal"));
    EXPECT_TRUE(Control(L"nc_btn_start_conv")->IsVisible());
    EXPECT_FALSE(Control(L"nc_btn_cancel_conv")->IsVisible());
}

// One click in the normal tab must update the shared folder, the path box of all three tabs and
// the configuration file. The folder name has a space and a Chinese character, so the text must
// also survive being written and read back.
TEST_F(MainWindowTest, TheChosenOutputFolderIsShownInEveryTabAndKeptInTheConfiguration)
{
    std::filesystem::create_directories(temp / "Neuer Ordner 新");
    const std::wstring chosen = Wide(temp / "Neuer Ordner 新");
    AnswerFolderPickerWith(chosen);
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_modify_path"));
    EXPECT_EQ(window->GetOutputFolder(), chosen);
    for (const wchar_t* edit : {L"nc_edit_path", L"hc_edit_path", L"cc_edit_path"})
        EXPECT_EQ(Control(edit)->GetText(), chosen);
    // Reads the value from the file itself, not from the window that has just set it.
    EXPECT_EQ(ReadOutDir(configPath), chosen);
}

// In main_tab index 0 is the converter and index 1 the web page. With no web view the page must
// show the error picture, the refresh button and a text about the network, and not the loading
// animation.
TEST_F(MainWindowTest, TheSignInPageWithoutAWebViewShowsTheErrorOverlayAndBackReturns)
{
    ASSERT_TRUE(SimulateClickOn(hwnd, L"btn_login"));
    auto* mainTab = static_cast<CTabLayoutUI*>(Control(L"main_tab"));
    EXPECT_EQ(mainTab->GetCurSel(), 1);
    EXPECT_TRUE(Control(L"btnRefresh")->IsVisible());
    EXPECT_TRUE(Control(L"loadErrorImg")->IsVisible());
    EXPECT_FALSE(Control(L"loadingAnim")->IsVisible());
    EXPECT_EQ(Control(L"loadingTxt")->GetText(), L"线路读取失败，请检测网络是否异常");
    ASSERT_TRUE(SimulateClickOn(hwnd, L"btn_back"));
    EXPECT_EQ(mainTab->GetCurSel(), 0);
    // The page itself can send the window back as well.
    ASSERT_TRUE(SimulateClickOn(hwnd, L"btn_login"));
    // A posted message is handled only once the queue is pumped, hence the wait for the page to
    // change.
    PostMessage(hwnd, WM_SHOW_FIRST_PAGE);
    EXPECT_TRUE(PumpMessagesUntil([&] { return mainTab->GetCurSel() == 0; }, kDeadlineMs));

    // Contact and help open the browser on the configured host, with the
    // installation's identity (a fresh sandbox has no version or machine id),
    // and stay on the converter page.
    ASSERT_TRUE(SimulateClickOn(hwnd, L"btn_contact"));
    ASSERT_TRUE(SimulateClickOn(hwnd, L"btn_help"));
    // The version and machine id are empty but their parameters stay in the address; the list also
    // shows that the two clicks opened their pages in order.
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"https://127.0.0.1:9/contact?version=&channel=guanwan&machineid=",
                                                 L"https://127.0.0.1:9/help?version=&channel=guanwan&machineid="}));
    EXPECT_EQ(mainTab->GetCurSel(), 0);
}

// The hand-over is a WM_COPYDATA message whose wParam carries a tag, and that tag alone decides
// whether the window is raised. Both a minimised and a hidden window have to come back.
TEST_F(MainWindowTest, ASecondStartsHandOverBringsTheWindowBackAndClosingExits)
{
    COPYDATASTRUCT block;
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_EQ(SendMessage(hwnd, WM_COPYDATA, kHandOverTag, reinterpret_cast<LPARAM>(&block)), 1);
    EXPECT_FALSE(IsIconic(hwnd));
    ShowWindow(hwnd, SW_HIDE);
    // The same message with another tag, sent while the window is hidden, must leave it hidden.
    SendMessage(hwnd, WM_COPYDATA, 7, reinterpret_cast<LPARAM>(&block));
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "only the hand-over tag raises the window";
    SendMessage(hwnd, WM_COPYDATA, kHandOverTag, reinterpret_cast<LPARAM>(&block));
    EXPECT_TRUE(IsWindowVisible(hwnd));

    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "closing hides the window and quits";
    EXPECT_TRUE(g_ExitFlag);
    // The handle is still valid after closing: the window is hidden and the exit flag set, but it
    // is not destroyed at that point.
    EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
