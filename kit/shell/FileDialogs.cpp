/*
 * Asks the user for files or a folder, through an installed answer function when there is one and
 * through Qt's dialogs otherwise. Requests are converted from wide strings to Qt's types and the
 * choice is converted back. For files, the full paths are then split into one folder and the names
 * in it, whichever source they came from.
 */
#include "FileDialogs.h"

#include "CWindowWnd.h"
#include "detail/CHostWidget.h"
#include "detail/CKitApplication.h"
#include "detail/CWindowTable.h"
#include "detail/QtConvert.h"

#include <QFileDialog>
#include <QFileInfo>

namespace duikit {

namespace {

OpenFileAnswer& OpenAnswer()
{
    // One function for the whole process, empty until SetOpenFileDialogAnswer fills it; empty
    // means the real dialog runs.
    static OpenFileAnswer answer;
    return answer;
}

FolderAnswer& FolderAnswerSeam()
{
    static FolderAnswer answer;
    return answer;
}

QWidget* OwnerWidget(HWND owner)
{
    // An owner without a window gives null, and Qt then shows the dialog without a parent.
    CWindowWnd* window = detail::CWindowTable::Instance().Window(owner);
    return window ? window->GetHostWidget() : nullptr;
}

// Qt reads the patterns from the last parentheses of a filter's name.
QString FilterText(const TFileFilter& filter)
{
    const QString name = detail::ToQString(filter.name);
    QString pattern = detail::ToQString(filter.pattern);
    // Qt separates patterns with spaces, so "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    // A name is used as it stands only when it already ends in this very pattern. "Images(*.*)"
    // with "*.png" becomes "Images(*.*) (*.png)", so the last parentheses hold the pattern that
    // counts.
    if (name.trimmed().endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
        return name;
    return name + QLatin1String(" (") + pattern + QLatin1Char(')');
}

// Qt's own dialog, not the desktop's: the same everywhere and drivable in a
// virtual display.
constexpr QFileDialog::Options kOptions = QFileDialog::DontUseNativeDialog;

bool RunOpenDialog(const TOpenFileRequest& request, std::vector<std::wstring>& chosen)
{
    detail::CKitApplication::Instance();
    QFileDialog dialog(OwnerWidget(request.owner), detail::ToQString(request.title),
                       detail::ToQString(request.initialFolder));
    dialog.setOptions(kOptions);
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QStringList filters;
    for (const TFileFilter& filter : request.filters)
        filters << FilterText(filter);
    // Without filters the dialog keeps Qt's default one.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (const QString& file : dialog.selectedFiles())
        chosen.push_back(detail::ToWide(file));
    return true;
}

}  // namespace

bool ShowOpenFileDialog(const TOpenFileRequest& request, TOpenFileResult& result)
{
    // Cleared first, so a cancelled dialog leaves no earlier choice in the result.
    result = {};
    std::vector<std::wstring> chosen;
    const bool accepted = OpenAnswer() ? OpenAnswer()(request, chosen) : RunOpenDialog(request, chosen);
    // An accepted answer without paths counts as a cancel; front() below needs at least one.
    if (!accepted || chosen.empty())
        return false;
    // The dialog picks files of one folder; a path from elsewhere is left out.
    result.folder = detail::ToWide(QFileInfo(detail::ToQString(chosen.front())).absolutePath());
    // The first path sets the folder: /a/x.png, /a/y.png and /b/z.png give /a with x.png and
    // y.png.
    for (const std::wstring& path : chosen) {
        const QFileInfo info(detail::ToQString(path));
        if (detail::ToWide(info.absolutePath()) == result.folder)
            result.names.push_back(detail::ToWide(info.fileName()));
    }
    return true;
}

bool BrowseForFolder(const TFolderRequest& request, std::wstring& folder)
{
    folder.clear();
    // An accepted but empty folder counts as a cancel, as it does for the real dialog below.
    if (FolderAnswerSeam())
        return FolderAnswerSeam()(request, folder) && !folder.empty();
    detail::CKitApplication::Instance();
    const QString chosen = QFileDialog::getExistingDirectory(
        OwnerWidget(request.owner), detail::ToQString(request.title), detail::ToQString(request.initialFolder),
        kOptions | QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    folder = detail::ToWide(chosen);
    return true;
}

void SetOpenFileDialogAnswer(OpenFileAnswer answer)
{
    OpenAnswer() = std::move(answer);
}

void SetFolderDialogAnswer(FolderAnswer answer)
{
    FolderAnswerSeam() = std::move(answer);
}

}  // namespace duikit
