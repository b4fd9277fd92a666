// The main window's commands: edit, browse, help and log, AV mode, display, office, the console's lock and
// the tray icons.
#include "app/ClientServices.h"
#include "app/DesktopOpener.h"
#include "app/LogViewer.h"
#include "app/Main.h"
#include "console/base/ClientFolder.h"
#include "console/base/ConsoleStyle.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/base/Log.h"
#include "console/base/MainImageIndex.h"
#include "console/base/Utf8Text.h"
#include "console/session/UpdateChecker.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/MessageBoxes.h"
#include "console/ui/console/TrayIcon.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <exception>
#include <utility>

namespace {

// The standard edit command ids of the browser.
constexpr int kBrowserCut = 11;
constexpr int kBrowserCopy = 12;
constexpr int kBrowserPaste = 13;
constexpr int kBrowserUndo = 15;
constexpr int kBrowserRedo = 16;
constexpr int kBrowserSelectAll = 17;

constexpr char kSettingsFile[] = "QKClient.ini";

// Reads back what SetColorValue stored on the button. A button that was never given a colour
// yields 0, which is black.
uint32_t ColorValue(const QToolButton* editor) {
    return editor->property("colorValue").toUInt();
}

// Platform colour values keep red in the low byte, then green, then blue.
void SetColorValue(QToolButton* editor, const QColor& color) {
    // Red 255, green 128, blue 0 becomes 255 + 128 * 256 = 33023, or 0x0080FF.
    const uint32_t value =
        uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
    // The palette is only what the agent sees, while ColorValue reads the property, so the two
    // have to change together.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Button, color);
    editor->setPalette(palette);
    editor->setProperty("colorValue", static_cast<uint>(value));
}

// The reverse of SetColorValue: 0x0080FF gives red 255, green 128, blue 0. Bits above the lowest
// 24 are ignored.
QColor FromColorValue(uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Runs a browser step; a page that fails is the page's business, not the agent's.
template <typename Step>
void SwallowBrowserErrors(Step step) {
    // Only exceptions derived from std::exception stop here; anything else travels on to the
    // caller.
    try {
        step();
    } catch (const std::exception& e) {
        if (MainLog) MainLog->WriteLine(QByteArray("browser command failed: ") + e.what());
    }
}

}  // namespace

// Connects widgets, timers and icons that must already exist, so BuildMenus and BuildTrayIcons
// have to run first. The closing ShowAVMode also writes to TrayIcon.
void TfrmMain::BindCommands() {
    DesktopOpener = new TDesktopOpener(this);
    DesktopOpener->setObjectName("DesktopOpener");
    // actHelpExecute opens its page through this function. A failure comes back through the Failed
    // signal below, not as a return value.
    OpenThroughDesktop = [this](const QUrl& url) { DesktopOpener->Open(url); };
    connect(DesktopOpener, &TDesktopOpener::Failed, this, [this](const QUrl& url, const QString& reason) {
        ShowMessageBox(this, QMessageBox::Information, Text("提示"),
                       Text("无法打开 %1\n%2").arg(url.toString(), reason));
    });

    // A menu item and its pop-up twin share one handler, so both behave alike. The table copies
    // the pointers as they are now; an item created later would not be connected.
    const std::pair<QAction*, void (TfrmMain::*)()> items[] = {
        {menuSelectAll, &TfrmMain::actSelectAllExecute},
        {pmenuSelectAll, &TfrmMain::actSelectAllExecute},
        {menuCopy, &TfrmMain::actCopyExecute},
        {pmenuCopy, &TfrmMain::actCopyExecute},
        {menuCut, &TfrmMain::actCutExecute},
        {pmenuCut, &TfrmMain::actCutExecute},
        {menuDel, &TfrmMain::actDelExecute},
        {pmenuDel, &TfrmMain::actDelExecute},
        {menuPaste, &TfrmMain::actPasteExecute},
        {pmenuPaste, &TfrmMain::actPasteExecute},
        {menuUndo, &TfrmMain::actUndoExecute},
        {pmenuUndo, &TfrmMain::actUndoExecute},
        {menuRedo, &TfrmMain::actRedoExecute},
        {pmenuRedo, &TfrmMain::actRedoExecute},
        {menuClear, &TfrmMain::actClearExecute},
        {pmenuClear, &TfrmMain::actClearExecute},
        {menuHelp, &TfrmMain::actHelpExecute},
        {menuLog, &TfrmMain::actLogExecute},
        {menuUpdate, &TfrmMain::actUpdateExecute},
        {menuShowPhone, &TfrmMain::trayIconPhoneLButtonDblClick},
    };
    for (const auto& [action, handler] : items) connect(action, &QAction::triggered, this, handler);
    // Leaving goes through close(), so the window's close event still runs and can refuse.
    connect(menuExit, &QAction::triggered, this, &QWidget::close);

    const std::pair<QToolButton*, void (TfrmMain::*)()> buttons[] = {
        {btnRefresh, &TfrmMain::actRefreshExecute}, {btnBack, &TfrmMain::actBackExecute},
        {btnNext, &TfrmMain::actNextExecute},       {btnAVMode, &TfrmMain::actAVModeExecute},
        {btnLock, &TfrmMain::btnLockClick},         {btnColorOK, &TfrmMain::actDisplayChangeOKExecute},
    };
    for (const auto& [button, handler] : buttons) connect(button, &QToolButton::clicked, this, handler);

    for (QToolButton* editor :
         {edBackColor, edCmdColor, edResultColor, edSystemInfoColor, edJump1Color, edJump2Color}) {
        // The button is captured by value because the loop variable is gone by the time of the
        // click.
        connect(editor, &QToolButton::clicked, this, [this, editor] {
            const QColor color = QColorDialog::getColor(FromColorValue(ColorValue(editor)), this);
            // A cancelled dialog returns an invalid colour; the button and the OK button then stay
            // as they were.
            if (!color.isValid()) return;
            SetColorValue(editor, color);
            actDisplayNeedCangeExecute();
        });
    }
    // Both signals also fire when code sets a different value, so filling these controls after
    // this point enables the OK button too.
    connect(spFontSize, &QSpinBox::valueChanged, this, &TfrmMain::actDisplayNeedCangeExecute);
    connect(edFont, &QFontComboBox::currentFontChanged, this, &TfrmMain::actDisplayNeedCangeExecute);

    // Typed text is not added to the list, so the index kept in officeInForce goes on pointing at
    // the same entry.
    cbOffice->setInsertPolicy(QComboBox::NoInsert);
    // activated fires only for the agent's own choice, so the setCurrentIndex call inside
    // cbOfficeChange does not call the handler again.
    connect(cbOffice, &QComboBox::activated, this, &TfrmMain::cbOfficeChange);
    connect(TimerLock, &QTimer::timeout, this, &TfrmMain::TimerLockTimer);

    connect(autoUpgraderPro1, &TUpdateChecker::UpToDate, this, [this] {
        // Reads and clears the flag in one step: a check the agent did not ask for stays silent,
        // and one request brings at most one message.
        if (!std::exchange(updateAsked, false)) return;
        ShowMessageBox(this, QMessageBox::Information, Text("提示"), Text("当前已是最新版本。"));
    });
    connect(autoUpgraderPro1, &TUpdateChecker::NewerVersionAvailable, this, [this] { updateAsked = false; });
    connect(autoUpgraderPro1, &TUpdateChecker::CheckFailed, this, [this](const QString& reason) {
        // Written before the flag is tested, so failures of unrequested checks reach the log as
        // well.
        if (MainLog) MainLog->WriteLine("update check failed: " + QStringToGbk(reason));
        if (!std::exchange(updateAsked, false)) return;
        ShowMessageBox(this, QMessageBox::Information, Text("提示"), Text("无法检查新版本：") + reason);
    });

    // Ties an icon's double click to a handler; single clicks and other activation reasons are
    // ignored.
    const auto onDoubleClick = [this](TTrayIcon* icon, void (TfrmMain::*handler)()) {
        connect(icon, &QSystemTrayIcon::activated, this,
                [this, handler](QSystemTrayIcon::ActivationReason r) {
                    if (r == QSystemTrayIcon::DoubleClick) (this->*handler)();
                });
    };
    onDoubleClick(TrayIcon, &TfrmMain::TrayIconLButtonDblClick);
    onDoubleClick(TrayIconChat, &TfrmMain::TrayIconChatLButtonDblClick);
    onDoubleClick(trayIconPhone, &TfrmMain::trayIconPhoneLButtonDblClick);
    connect(TrayIconChat, &QSystemTrayIcon::messageClicked, this, &TfrmMain::TrayIconChatBalloonHintClick);
    ShowAVMode();
}

// Decides where the edit commands go: to MemoAir when the console tab is in front, otherwise
// through EditBrowser to the active browser.
bool TfrmMain::ConsoleTabActive() const {
    return pgcMain->currentWidget() == tabAir;
}

// Lifts the console's read-only state for one step and then puts back the state it found, so a
// console that was read-only is so again afterwards.
void TfrmMain::EditConsole(const std::function<void()>& step) {
    const bool readOnly = MemoAir->IsReadOnly();
    MemoAir->SetReadOnly(false);
    step();
    MemoAir->SetReadOnly(readOnly);
}

void TfrmMain::EditBrowser(int commandId) {
    // With the chat tab in front, or with no active browser, the command is dropped without a
    // message.
    if (pgcMain->currentWidget() == tabChat || !services->ActiveBrowser) return;
    SwallowBrowserErrors([this, commandId] { services->ActiveBrowser->ExecWB(commandId, 0); });
}

void TfrmMain::actSelectAllExecute() {
    if (ConsoleTabActive())
        EditConsole([this] { MemoAir->SelectAll(); });
    else
        EditBrowser(kBrowserSelectAll);
}

void TfrmMain::actCopyExecute() {
    if (!ConsoleTabActive()) return EditBrowser(kBrowserCopy);
    EditConsole([this] { MemoAir->Copy(); });
    // Only a console copy gets this far, because the browser branch has already returned.
    // actCutExecute works the same way.
    menuPaste->setEnabled(true);
    pmenuPaste->setEnabled(true);
}

void TfrmMain::actCutExecute() {
    if (!ConsoleTabActive()) return EditBrowser(kBrowserCut);
    EditConsole([this] { MemoAir->CutSelection(); });
    menuPaste->setEnabled(true);
    pmenuPaste->setEnabled(true);
}

void TfrmMain::actDelExecute() {
    if (ConsoleTabActive())
        EditConsole([this] { MemoAir->DeleteSelection(); });
    else
        EditBrowser(kBrowserCut);
}

void TfrmMain::actPasteExecute() {
    if (ConsoleTabActive())
        EditConsole([this] { MemoAir->Paste(); });
    else
        EditBrowser(kBrowserPaste);
}

void TfrmMain::actUndoExecute() {
    if (ConsoleTabActive())
        EditConsole([this] { MemoAir->Undo(); });
    else
        EditBrowser(kBrowserUndo);
}

void TfrmMain::actRedoExecute() {
    if (ConsoleTabActive())
        EditConsole([this] { MemoAir->Redo(); });
    else
        EditBrowser(kBrowserRedo);
}

void TfrmMain::actClearExecute() {
    // Does not ask which tab is in front: the console is cleared in any case, and no browser
    // command is sent.
    EditConsole([this] { MemoAir->Clear(); });
}

void TfrmMain::actRefreshExecute() {
    // Unlike the edit commands, refresh, back and next ignore the current tab and go to whichever
    // browser is active.
    if (services->ActiveBrowser) SwallowBrowserErrors([this] { services->ActiveBrowser->Refresh(); });
}

void TfrmMain::actBackExecute() {
    if (services->ActiveBrowser) SwallowBrowserErrors([this] { services->ActiveBrowser->GoBack(); });
}

void TfrmMain::actNextExecute() {
    if (services->ActiveBrowser) SwallowBrowserErrors([this] { services->ActiveBrowser->GoForward(); });
}

void TfrmMain::actHelpExecute() {
    QByteArray base;
    // A session supplies its own address; without one the address is built from the default host
    // and port, so help also opens before login.
    if (const TQKClientCmd* session = services->ClientCmd()) {
        base = session->BaseUrl();
    } else {
        const bool tls = Setting.DEFAULT_PORT == 443 || Setting.DEFAULT_PORT == 8443;
        base = (tls ? "https://" : "http://") + Setting.DEFAULT_HOST + ":" +
               QByteArray::number(Setting.DEFAULT_PORT) + "/";
    }
    if (OpenThroughDesktop) OpenThroughDesktop(QUrl(QString::fromLatin1(base + "qkair/help/index.html")));
}

void TfrmMain::actLogExecute() {
    if (!MainLog) return;
    // Created at the first request and kept; later calls load the log into the same viewer.
    if (!LogViewer) LogViewer = new TLogViewer(this);
    QString error;
    // The viewer shows every entry written so far.
    MainLog->Flush();
    if (!LogViewer->Load(MainLog->Path(), error)) {
        ShowMessageBox(this, QMessageBox::Information, Text("提示"),
                       Text("无法打开日志文件 %1\n%2").arg(MainLog->Path(), error));
        return;
    }
    // show() alone would leave a minimised viewer minimised. Clearing just this flag keeps a
    // maximised one maximised.
    LogViewer->setWindowState(LogViewer->windowState() & ~Qt::WindowMinimized);
    LogViewer->show();
    LogViewer->raise();
    LogViewer->activateWindow();
}

void TfrmMain::actUpdateExecute() {
    // Set before Check, so that even an answer arriving during the call counts as asked for.
    updateAsked = true;
    autoUpgraderPro1->Check();
}

void TfrmMain::actAVModeExecute() {
    // With a LOCAL_HOST the button cycles 0, 1, 2, 0; with an empty one it cycles 0, 1, 0.
    // IS_LOCAL is true in mode 2 only. The default case takes mode 2 and any unexpected value back
    // to 0.
    switch (Setting.ENCODE) {
        case 0:
            Setting.ENCODE = 1;
            Setting.IS_LOCAL = false;
            break;
        case 1:
            Setting.IS_LOCAL = !Setting.LOCAL_HOST.isEmpty();
            Setting.ENCODE = Setting.IS_LOCAL ? 2 : 0;
            break;
        default:
            Setting.ENCODE = 0;
            Setting.IS_LOCAL = false;
            break;
    }
    // The session is told only on or off: modes 1 and 2 both become 1.
    if (TQKClientCmd* session = services->ClientCmd()) session->AvMode = Setting.ENCODE != 0 ? 1 : 0;
    ShowAVMode();
}

void TfrmMain::ShowAVMode() {
    // The mode images must lie in a row from AvModeFirst, since mode 2 takes AvModeFirst + 2. The
    // captions run AV, AV1, AV2.
    const int image = ImageIndex::AvModeFirst + Setting.ENCODE;
    btnAVMode->setProperty("imageIndex", image);
    btnAVMode->setText(Setting.ENCODE == 0 ? QString("AV") : QString("AV%1").arg(Setting.ENCODE));
    TrayIcon->setProperty("iconIndex", image);
}

// A change only enables the OK button; the settings and the console stay untouched until
// actDisplayChangeOKExecute runs.
void TfrmMain::actDisplayNeedCangeExecute() {
    btnColorOK->setEnabled(true);
}

void TfrmMain::actDisplayChangeOKExecute() {
    // Edits a copy, which replaces the settings in one assignment once all the styles are
    // complete.
    auto styles = Setting.TermStyles;
    // The face and the size go to every style when the agent changed them; left alone, each style keeps
    // its own.
    const QString face = edFont->currentFont().family();
    // Compares with the values last shown, not with the styles. If 12 was shown and the box still
    // says 12, a style of size 14 keeps 14; if the box says 16, every style gets 16.
    const bool faceChanged = face != shownFontFace;
    const bool sizeChanged = spFontSize->value() != shownFontSize;
    for (TConsoleTextStyle& style : styles) {
        if (sizeChanged) style.FontSize = spFontSize->value();
        if (faceChanged) style.FontName = QStringToGbk(face);
    }
    // The accepted values become the base for the next comparison.
    shownFontFace = face;
    shownFontSize = spFontSize->value();
    styles[ConsoleStyle::Command].Color = ColorValue(edCmdColor);
    styles[ConsoleStyle::Reply].Color = ColorValue(edResultColor);
    styles[ConsoleStyle::Highlight].Color = ColorValue(edSystemInfoColor);
    styles[ConsoleStyle::Jump].Color = ColorValue(edJump1Color);
    styles[ConsoleStyle::Hint].Color = ColorValue(edJump2Color);
    Setting.TermStyles = styles;
    Setting.BACKGROUND = ColorValue(edBackColor);
    // Follows the assignments to Setting and precedes the save, so the new look stays in force for
    // this run even if the file cannot be written.
    MemoAir->ApplyTermSettings();
    btnColorOK->setEnabled(false);
    try {
        SaveTextStyles(kSettingsFile);
        // The background lives in its own section, beside the styles.
        TIniFile ini(ClientPath(kSettingsFile));
        ini.WriteInteger("TERM_SETTING", "BACKGROUND", static_cast<int>(Setting.BACKGROUND));
        ini.UpdateFile();
    } catch (const TIniWriteError& e) {
        if (MainLog) MainLog->WriteLine(e.what());
        ShowMessageBox(this, QMessageBox::Critical, Text("错误"), QString::fromLocal8Bit(e.what()));
    }
}

void TfrmMain::cbOfficeChange() {
    if (!ConsoleTabActive() || !services->ClientCmd()) {
        // Nothing was sent: the box shows the office in force again.
        cbOffice->setCurrentIndex(officeInForce);
        ShowMessageBox(this, QMessageBox::Information, Text("警告"), Text("请切换到黑屏下进行操作"));
        return;
    }
    // Remembered as the entry to return to when a later choice cannot be sent.
    officeInForce = cbOffice->currentIndex();
    QString office = cbOffice->currentText();
    // The entry for a random office is sent as an empty name, so the command ends after "USE ETERM
    // ". An entry X is sent as "USE ETERM X".
    if (office.compare(Text("随机"), Qt::CaseInsensitive) == 0) office.clear();
    services->ClientCmd()->ExecCommand("USE ETERM " + QStringToGbk(office));
}

void TfrmMain::btnLockClick() {
    TQKClientCmd* session = services->ClientCmd();
    // Without a session, or while a request is running, the click is dropped and not queued.
    if (!session || session->IsBusy()) return;
    // PidLock picks the direction and is not changed here, so a repeated click sends the same
    // command until the session updates it.
    session->ExecCommand(session->PidLock ? "UNLOCK" : "LOCK");
}

void TfrmMain::TimerLockTimer() {
    const TQKClientCmd* session = services->ClientCmd();
    // The countdown ends itself on the first tick that finds no session or no lock.
    if (!session || !session->PidLock) {
        TimerLock->stop();
        return;
    }
    // A request still running holds the session: this second is not counted.
    if (session->IsBusy()) return;
    // From 3 the ticks leave 2, then 1, and the third sets 0 and sends UNLOCK, since PidLock is
    // known to be set here. The timer keeps running: if the lock is still held at a later idle
    // tick, the request goes out again.
    if (lockSecondsLeft - 1 <= 0) {
        lockSecondsLeft = 0;
        btnLockClick();
        return;
    }
    --lockSecondsLeft;
    // Pads to three digits: 59 is shown as 059.
    stbLock->setText(QString::asprintf("%.3d", lockSecondsLeft));
}

void TfrmMain::TrayIconLButtonDblClick() {
    // A hidden console tab is not brought forward; a tab that is not in the control has index -1
    // and counts as not visible.
    if (pgcMain->isTabVisible(pgcMain->indexOf(tabAir))) pgcMain->setCurrentWidget(tabAir);
}

void TfrmMain::TrayIconChatLButtonDblClick() {
    // isHidden is true only when the tab control itself was hidden, so a minimised main window
    // does not prevent the switch.
    if (!pgcMain->isHidden()) pgcMain->setCurrentWidget(tabChat);
}

void TfrmMain::TrayIconChatBalloonHintClick() {
    pgcMain->setCurrentWidget(tabChat);
}

void TfrmMain::trayIconPhoneLButtonDblClick() {
    // Reached from the phone's tray icon and from menuShowPhone; without a dial pad function set,
    // both do nothing.
    if (ShowDialPad) ShowDialPad();
}
