// The main window's menus, the console's pop-up menu and the tray icons.
#include "app/Main.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/ConsoleInput.h"
#include "console/ui/console/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace {

// The menu owns the new action. The caption is UTF-8, while the object name must stay within
// Latin-1.
QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

// Needs MemoAir, ConsoleInput and the login buttons to exist, and must run before BindCommands,
// BuildChat and ConnectCommand, which connect the items created here.
void TfrmMain::BuildMenus() {
    QMenu* system = menuBar()->addMenu(QString::fromUtf8("系统(&S)"));
    menuLogin = AddItem(system, "menuLogin", "登录");
    menuLogin->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    menuLogout = AddItem(system, "menuLogout", "注销");
    menuLogout->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    system->addSeparator();
    menuMsg = AddItem(system, "menuMsg", "连接消息服务");
    menuShowSystemMsg = AddItem(system, "menuShowSystemMsg", "查看系统消息");
    menuShowPhone = AddItem(system, "menuShowPhone", "查看电话面板");
    system->addSeparator();
    menuExit = AddItem(system, "menuExit", "退出(&X)");

    QMenu* edit = menuBar()->addMenu(QString::fromUtf8("编辑(&E)"));
    menuUndo = AddItem(edit, "menuUndo", "撤销");
    menuRedo = AddItem(edit, "menuRedo", "重做");
    edit->addSeparator();
    menuCut = AddItem(edit, "menuCut", "剪切");
    menuCopy = AddItem(edit, "menuCopy", "复制");
    menuPaste = AddItem(edit, "menuPaste", "粘贴");
    menuDel = AddItem(edit, "menuDel", "删除");
    menuSelectAll = AddItem(edit, "menuSelectAll", "全选");
    edit->addSeparator();
    menuClear = AddItem(edit, "menuClear", "清屏");

    QMenu* print = menuBar()->addMenu(QString::fromUtf8("打印(&P)"));
    menuPrint1 = AddItem(print, "menuPrint1", "电子客票打印");
    menuPrint2 = AddItem(print, "menuPrint2", "配送单打印");
    menuPrint3 = AddItem(print, "menuPrint3", "租车配送单");
    menuPrint4 = AddItem(print, "menuPrint4", "A4行程单");

    QMenu* options = menuBar()->addMenu(QString::fromUtf8("设置(&O)"));
    menuParameter = AddItem(options, "menuParameter", "参数设置(&A)...");
    menuKey = AddItem(options, "menuKey", "快捷键设置");

    QMenu* help = menuBar()->addMenu(QString::fromUtf8("帮助(&H)"));
    menuHelp = AddItem(help, "menuHelp", "在线帮助");
    menuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    menuLog = AddItem(help, "menuLog", "查看日志");
    menuUpdate = AddItem(help, "menuUpdate", "自动更新...");
    help->addSeparator();
    menuAbout = AddItem(help, "menuAbout", "关于(&A)");

    // The pop-up gets actions of its own and does not share those of the menu bar. Each pair
    // therefore has separate enabled states, and code that enables one has to enable the other.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    pmenuUndo = AddItem(PopupMenu, "pmenuUndo", "撤销");
    pmenuRedo = AddItem(PopupMenu, "pmenuRedo", "重做");
    PopupMenu->addSeparator();
    pmenuCut = AddItem(PopupMenu, "pmenuCut", "剪切");
    pmenuCopy = AddItem(PopupMenu, "pmenuCopy", "复制");
    pmenuPaste = AddItem(PopupMenu, "pmenuPaste", "粘贴");
    pmenuDel = AddItem(PopupMenu, "pmenuDel", "删除");
    pmenuSelectAll = AddItem(PopupMenu, "pmenuSelectAll", "全选");
    PopupMenu->addSeparator();
    pmenuClear = AddItem(PopupMenu, "pmenuClear", "清屏");
    MemoAir->SetPopupMenu(PopupMenu);

    // The menu items carry the shortcuts; the pop-up menu only shows them.
    const std::pair<QAction*, QKeySequence> shortcuts[] = {
        {menuSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)}, {menuCopy, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {menuCut, QKeySequence(Qt::CTRL | Qt::Key_X)},       {menuPaste, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {menuUndo, QKeySequence(Qt::CTRL | Qt::Key_U)},      {menuRedo, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {menuClear, QKeySequence(Qt::CTRL | Qt::Key_N)},
    };
    // Must precede the loop over the twins, which copies these shortcuts. Assigned later, they
    // would be missing from the pop-up menu.
    for (const auto& [action, keys] : shortcuts) action->setShortcut(keys);
    // pmenuDel is absent because menuDel has no shortcut to show.
    const std::pair<QAction*, QAction*> twins[] = {
        {pmenuSelectAll, menuSelectAll}, {pmenuCopy, menuCopy}, {pmenuCut, menuCut},
        {pmenuPaste, menuPaste},         {pmenuUndo, menuUndo}, {pmenuRedo, menuRedo},
        {pmenuClear, menuClear},
    };
    for (const auto& [item, twin] : twins) {
        // Copies the present value; a later change to the menu item's keys does not follow. With
        // the same keys active twice in one window Qt would find them ambiguous and trigger
        // neither action, hence the narrower context on the next line.
        item->setShortcut(twin->shortcut());
        item->setShortcutContext(Qt::WidgetShortcut);  // only shown: the menu bar's twin takes the keys
    }

    connect(menuLogin, &QAction::triggered, this, &TfrmMain::actLoginExecute);
    connect(btnLogin, &QToolButton::clicked, this, &TfrmMain::actLoginExecute);
    connect(menuLogout, &QAction::triggered, this, &TfrmMain::actLogoutExecute);
    connect(btnLogout, &QToolButton::clicked, this, &TfrmMain::actLogoutExecute);
    connect(menuAbout, &QAction::triggered, this, &TfrmMain::actAboutExecute);

    // The paste items are not handed over; actCopyExecute and actCutExecute enable them after a
    // console copy or cut.
    TConsoleEditActions editActions;
    editActions.menuCopy = menuCopy;
    editActions.menuCut = menuCut;
    editActions.menuDel = menuDel;
    editActions.pmenuCopy = pmenuCopy;
    editActions.pmenuCut = pmenuCut;
    editActions.pmenuDel = pmenuDel;
    editActions.menuUndo = menuUndo;
    editActions.menuRedo = menuRedo;
    ConsoleInput->SetEditActions(editActions);

    // Runs last, when all the menu items exist, and puts the commands into their state without a
    // session.
    ShowSessionCommands(false);
}

void TfrmMain::BuildTrayIcons() {
    const QStyle* s = style();
    // All three icons are created even where the desktop has no tray, because BindCommands
    // connects them and ShowAVMode writes to TrayIcon without a test. Only showing them depends on
    // the tray.
    TrayIcon =
        new TTrayIcon("TrayIcon", QString::fromUtf8("黑屏"), s->standardIcon(QStyle::SP_ComputerIcon), this);
    TrayIconChat = new TTrayIcon("TrayIconChat", QString::fromUtf8("消息"),
                                 s->standardIcon(QStyle::SP_MessageBoxInformation), this);
    // The phone's icon stays hidden until a usable phone exists.
    trayIconPhone = new TTrayIcon("trayIconPhone", QString::fromUtf8("座席"),
                                  s->standardIcon(QStyle::SP_DriveNetIcon), this);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon->show();
        TrayIconChat->show();
    }
}

// Ties a window's opening function to the menu item, the button, or both, that stand for the
// command. The connection ends when context is destroyed, so open may use that object. Each call
// adds a connection: calling twice for one command would run open twice per click.
void TfrmMain::ConnectCommand(TWindowCommand command, QObject* context, const std::function<void()>& open) {
    QAction* item = nullptr;
    QToolButton* button = nullptr;
    // Delivery has both an item and a button, CarDelivery only an item, IDCard only a button.
    // Whatever a case does not set stays null and is skipped below; a new command without a case
    // would connect nothing.
    switch (command) {
        case TWindowCommand::Voucher:
            item = menuPrint1, button = btnPrint1;
            break;
        case TWindowCommand::Delivery:
            item = menuPrint2, button = btnPrint2;
            break;
        case TWindowCommand::CarDelivery:
            item = menuPrint3;
            break;
        case TWindowCommand::Voucher2:
            item = menuPrint4;
            break;
        case TWindowCommand::SystemNotices:
            item = menuShowSystemMsg;
            break;
        case TWindowCommand::Settings:
            item = menuParameter;
            break;
        case TWindowCommand::KeyMap:
            item = menuKey;
            break;
        case TWindowCommand::IDCard:
            button = btnIDCard;
            break;
    }
    if (item) connect(item, &QAction::triggered, context, open);
    if (button) connect(button, &QToolButton::clicked, context, open);
    // Reading a card needs no session, so the identity-card button works as soon as its window is there.
    if (command == TWindowCommand::IDCard) btnIDCard->setEnabled(true);
}

void TfrmMain::SetTrayIconsHideOnMinimize(bool hide) {
    // An icon that does not exist yet is skipped and does not pick up the setting later, so this
    // has to be called after BuildTrayIcons.
    for (TTrayIcon* icon : {TrayIcon, TrayIconChat, trayIconPhone})
        if (icon) icon->HideOnMinimize = hide;
}
