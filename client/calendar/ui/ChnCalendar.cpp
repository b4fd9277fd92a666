/*
 * Shows one month as a grid with lunar texts and lets the user pick a day by mouse, keys, arrows
 * or menus. A change of date ends in SetDateTime, which refuses years outside the year arrow's
 * range and calls RebuildCells; that fills cells, labels and week numbers, moves the grid's
 * current cell and reports through OnChange. Painting reads the prepared cells and a background
 * that RenderBackground marks as stale and RenderedBackground draws when next needed. The grid
 * calls back for drawing, selection and keys, and settingDate keeps the calendar's own moves from
 * counting as the user's.
 */
#include "calendar/ui/ChnCalendar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "calendar/ui/ChnCalendarGrid.h"
#include "calendar/ui/UpDown.h"
#include "console/base/Gbk.h"

namespace {

constexpr int kDefaultWidth = 313;
constexpr int kDefaultHeight = 253;
constexpr int kTitleRowHeight = 18;
// Cells are numbered col + 7 * (row - 1). 1 to 37 hold days, since a 31-day month starting on
// Saturday ends at 7 + 31 - 1 = 37; 40 to 42, columns 5 to 7 of row 6, hold the title texts.
constexpr int kFirstTitleCell = 40;

QString Q(const QByteArray& gbk) {
    return GbkToQString(gbk);
}

QFont MakeFont(const QString& family, int points, bool bold = false) {
    QFont font(family);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// A menu caption with its character at index marked as the hot key; the caption reads as before.
QString WithHotKey(const QString& caption, qsizetype index) {
    // Qt underlines the character after '&': "1905" with index 3 becomes "190&5".
    return caption.left(index) + '&' + caption.mid(index);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, const QFont& font,
                  const QColor& color) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(x, y);
    label->adjustSize();
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QColor LabelColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

void SetLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace

QColor TColorToQColor(int value) {
    // The value holds red in its lowest byte, then green, then blue: 33023 is 0x80FF, so red 255,
    // green 128, blue 0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TChnCalendar::TChnCalendar(QWidget* parent) : QWidget(parent) {
    using R = ColorRole;
    // ColorTitleToday, ColorTitleMonth, ColorTitleYear and ColorTitleSelected are not listed:
    // their colours live in the palettes of their labels, where Color and SetColor look for them.
    const std::pair<R, int> defaults[] = {
        {R::ColorTitleWeekLine, 12961221}, {R::ColorTitleWeekEnd, 255},      {R::ColorTitleWeek, 5197647},
        {R::ColorCnDate, 32768},           {R::ColorDate, 5197647},          {R::ColorHoliday, 33023},
        {R::ColorLunarHolDay, 16733011},   {R::ColorCnHolDay, 33023},        {R::ColorSelectedStart, 5484032},
        {R::ColorSelectedEnd, 6673664},    {R::ColorSelectedFrame, 4625152}, {R::ColorWeekNum, 8421504},
        {R::ColorShowFrame, 8421504},      {R::ColorBackYear, 14543103},     {R::ColorBackMonth, 15461355},
        {R::ColorTitleConstellation, 0},   {R::ColorTitleAnimalsYear, 0},
    };
    for (const auto& [role, value] : defaults) colors[static_cast<int>(role)] = TColorToQColor(value);
    fontDate = MakeFont(QStringLiteral("黑体"), 9, true);
    fontCnDate = MakeFont(QStringLiteral("宋体"), 9);
    resize(kDefaultWidth, kDefaultHeight);

    const QFont song = MakeFont(QStringLiteral("宋体"), 9);
    lblToday = MakeLabel(this, QStringLiteral("今天"), 272, 18, song, Qt::blue);
    QFont underlined = song;
    underlined.setUnderline(true);
    lblToday->setFont(underlined);
    lblMonth = MakeLabel(this, "12", 34, 3, MakeFont("Arial", 24, true), TColorToQColor(12615808));
    lblMonth->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblMonthUnit = MakeLabel(this, QStringLiteral("月"), 45, 20, song, Qt::black);
    lblYear = MakeLabel(this, "2000", 120, 0, MakeFont("Arial Black", 22), Qt::blue);
    lblYearUnit = MakeLabel(this, QStringLiteral("年"), 205, 18, song, Qt::black);
    lblStatus = MakeLabel(this, QString(), 10, 236, song, TColorToQColor(8421504));
    lblStatus->setCursor(Qt::ArrowCursor);
    for (QLabel* label : {lblToday, lblMonth, lblMonthUnit, lblYear, lblYearUnit})
        label->installEventFilter(this);
    // The month number is right-justified, ending where "月" begins.
    lblMonth->setGeometry(0, 3, 45, lblMonth->sizeHint().height());

    udMonth = new TUpDown(this);
    udMonth->move(60, 10);
    // 0 and 13 are stops beyond the real months: they let an arrow click step out of the year, and
    // MonthClick turns them into December or January of the neighbouring year.
    udMonth->SetRange(0, 13);
    udMonth->OnClick = [this] { MonthClick(); };
    udYear = new TUpDown(this);
    udYear->move(220, 10);
    // This range also bounds the whole calendar: SetDateTime and SetDateTo read Min and Max, so it
    // has to be set before the first date.
    udYear->SetRange(1, 2100);
    udYear->OnClick = [this] { YearClick(); };

    grid = new TChnCalendarGrid(this);
    grid->OnDrawCell = [this](QPainter& painter, int col, int row, const QRect& rect) {
        DrawCell(painter, col, row, rect);
    };
    grid->OnSelectCell = [this](int col, int row) { return SelectCell(col, row); };
    grid->OnClick = [this] { GridClick(); };
    grid->OnMouseDown = [this] { GridMouseDown(); };
    grid->OnKeyPress = [this](const QKeyEvent& event) { return KeyPress(event); };
    grid->setMouseTracking(false);
    // The signal comes when the grid has the custom menu policy, which SetShowTitle sets while the
    // title is hidden; the right click then stands in for the year label.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { YearMenu()->popup(grid->mapToGlobal(pos)); });
    grid->ColWidths[0] = 6;
    grid->RowHeights[0] = kTitleRowHeight;
    LayoutCells();

    SetDateTime(QDate::currentDate());
    SetShowTitle(true);
}

TChnCalendar::~TChnCalendar() = default;

QColor TChnCalendar::Color(ColorRole role) const {
    switch (role) {
        case ColorRole::ColorTitleToday:
            return LabelColor(lblToday);
        case ColorRole::ColorTitleMonth:
            return LabelColor(lblMonth);
        case ColorRole::ColorTitleYear:
            return LabelColor(lblYear);
        case ColorRole::ColorTitleSelected:
            return LabelColor(lblStatus);
        default:
            return colors[static_cast<int>(role)];
    }
}

void TChnCalendar::SetColor(ColorRole role, const QColor& color) {
    using R = ColorRole;
    switch (role) {
        case R::ColorTitleToday:
            return SetLabelColor(lblToday, color);
        case R::ColorTitleMonth:
            return SetLabelColor(lblMonth, color);
        case R::ColorTitleYear:
            return SetLabelColor(lblYear, color);
        case R::ColorTitleSelected:
            return SetLabelColor(lblStatus, color);
        default:
            break;
    }
    colors[static_cast<int>(role)] = color;
    // A rebuild for the cell colours also calls OnChange, although the date stays the same, so
    // handlers must not read a call as a new date.
    switch (role) {
        case R::ColorCnDate:
        case R::ColorDate:
        case R::ColorHoliday:
        case R::ColorLunarHolDay:
        case R::ColorCnHolDay:
            // The cells keep their colours, so a colour change rebuilds them for the shown date.
            RebuildCells();
            break;
        case R::ColorShowFrame:
        case R::ColorBackYear:
        case R::ColorBackMonth:
            RenderBackground();
            break;
        case R::ColorWeekNum:
            if (showWeekNum) grid->update();
            break;
        case R::ColorTitleConstellation:
        case R::ColorTitleAnimalsYear:
            break;
        default:
            grid->update();
            break;
    }
}

void TChnCalendar::SetShowTitle(bool on) {
    showTitle = on;
    udMonth->setVisible(on);
    udYear->setVisible(on);
    // With the title shown the grid leaves 40 pixels above it and 27 below for the labels; at the
    // default 313 by 253 it measures 298 by 186.
    if (on) {
        grid->setGeometry(8, 40, width() - 15, height() - 67);
        grid->setContextMenuPolicy(Qt::NoContextMenu);
    } else {
        grid->setGeometry(2, 2, width() - 4, height() - 4);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    LayoutCells();
    RenderBackground();
    grid->update();
}

void TChnCalendar::SetShowWeekNum(bool on) {
    showWeekNum = on;
    // Column 0 stays as a narrow margin when week numbers are off, so the day columns keep the
    // indexes 1 to 7.
    grid->ColWidths[0] = on ? 18 : 6;
    LayoutCells();
    grid->update();
}

void TChnCalendar::SetShowBackYearMonth(bool on) {
    showBackYearMonth = on;
    RenderBackground();
}

void TChnCalendar::SetBackGround(const QPixmap& picture) {
    backGround = picture;
    RenderBackground();
}

void TChnCalendar::SetCenter(bool on) {
    center = on;
    RenderBackground();
}

void TChnCalendar::SetStretch(bool on) {
    stretch = on;
    RenderBackground();
}

void TChnCalendar::SetAlphaBlend(int percent) {
    alphaBlend = percent;
    RenderBackground();
}

void TChnCalendar::LayoutCells() {
    const int clientW = grid->width(), clientH = grid->height();
    // Rows and columns are one pixel smaller than an even share, and the last row and column 8
    // take what is left. A 298 by 186 grid with a 6-pixel column 0 gets rows of 27 and a last row
    // of 33, columns of 40 and a rest of 12.
    const int rowH = (clientH - kTitleRowHeight) / 6 - 1;
    grid->RowHeights[0] = kTitleRowHeight;
    for (int r = 1; r <= 5; ++r) grid->RowHeights[r] = rowH;
    grid->RowHeights[6] = std::max(0, clientH - kTitleRowHeight - 5 * rowH);
    const int colW = (clientW - grid->ColWidths[0]) / 7 - 1;
    for (int c = 1; c <= 7; ++c) grid->ColWidths[c] = colW;
    grid->ColWidths[8] = std::max(0, clientW - grid->ColWidths[0] - 7 * colW);
}

QMenu* TChnCalendar::MonthMenu() {
    // Both menus are built together on the first request for either; they are children of the
    // calendar and go with it.
    if (!menuMonth) BuildMenus();
    return menuMonth;
}

QMenu* TChnCalendar::YearMenu() {
    if (!menuYear) BuildMenus();
    return menuYear;
}

void TChnCalendar::BuildMenus() {
    menuMonth = new QMenu(this);
    QAction* today = menuMonth->addAction(QStringLiteral("今日"), this, [this] { Today(); });
    today->setObjectName("MenuMonth_ToDay");
    menuMonth->setDefaultAction(today);
    menuMonth->addSeparator()->setObjectName("MenuMonth_ToDay_");
    // The month names have no letter or digit to mark as a hot key, so each item shows its key (1 … 9, A,
    // B, C) beside the name, and the menu takes those keys while it is open (eventFilter).
    const QLocale locale(QLocale::Chinese, QLocale::China);
    for (int m = 1; m <= 12; ++m) {
        QAction* item = menuMonth->addAction(locale.monthName(m, QLocale::LongFormat), this,
                                             [this, m] { MonthMenuClick(m); });
        item->setObjectName(QString("MenuMonth_%1").arg(m - 1));
        item->setData(m);
        item->setShortcut(QKeySequence(QString(QChar(m < 10 ? '0' + m : 'A' + m - 10))));
        // Ties the key to the menu, so that typing a digit elsewhere in the window does not pick a
        // month.
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setShortcutVisibleInContextMenu(true);
    }
    // Keys reach the menu itself, so the calendar has to filter its events to act on them.
    menuMonth->installEventFilter(this);

    menuYear = new QMenu(this);
    today = menuYear->addAction(QStringLiteral("今日"), this, [this] { Today(); });
    today->setObjectName("MenuYear_ToDay");
    menuYear->setDefaultAction(today);
    menuYear->addSeparator()->setObjectName("MenuYear_ToDay_1");
    QMenu* history = menuYear->addMenu(QStringLiteral("历史日期"));
    history->menuAction()->setObjectName("MenuYear_History");
    auto addYears = [this](QMenu* menu, int first, const QString& prefix) {
        for (int k = 0; k < 10; ++k) {
            const int year = first + k;
            // The last digit tells the years of a decade apart.
            const QString caption = QString::number(year);
            QAction* item = menu->addAction(WithHotKey(caption, caption.size() - 1), this,
                                            [this, year] { YearMenuClick(year); });
            item->setObjectName(prefix + QString::number(year));
            item->setData(year);
        }
    };
    for (int group = 0; group <= 1800; group += 100) {
        // The hundreds digit: 0 … 9, then 0 … 8 again for 1000 … 1800.
        const QString caption = QString::number(group);
        // "0" is marked at 0 because its size less 3 is negative; "100" is marked at 0 and "1800"
        // at 1, before its 8.
        QMenu* sub = history->addMenu(WithHotKey(caption, std::max(0, int(caption.size()) - 3)));
        sub->menuAction()->setObjectName("MenuYear_History_" + QString::number(group));
        // Group g holds g + 10, g + 20 … g + 100.
        for (int k = 1; k <= 10; ++k) {
            const int year = group + 10 * k;
            // The tens digit tells them apart (g + 100 has 0).
            const QString yearCaption = QString::number(year);
            QAction* item = sub->addAction(WithHotKey(yearCaption, yearCaption.size() - 2), this,
                                           [this, year] { YearMenuClick(year); });
            item->setObjectName("MenuYear_History_" + QString::number(year));
            item->setData(year);
        }
    }
    menuYear->addSeparator()->setObjectName("MenuYear_ToDay_2");
    for (int decade = 1900; decade <= 2090; decade += 10) {
        // The decade's digit: 1900 and 2000 share theirs, and the key steps between the two.
        const QString caption = QString::number(decade);
        QMenu* sub = menuYear->addMenu(WithHotKey(caption, caption.size() - 2));
        sub->menuAction()->setObjectName("MenuYear_" + QString::number(decade));
        addYears(sub, decade, "MenuYear_");
    }
}

void TChnCalendar::Today() {
    SetDateTime(QDate::currentDate());
}

void TChnCalendar::SetDateTo(int year, int month, int day) {
    // Past either end of the range the shown month stays (there is no year 0 to fall back from).
    if (year < udYear->Min() || year > udYear->Max()) return;
    while (day > 1 && !QDate::isValid(year, month, day)) --day;
    // The day has been lowered until the month holds it: 31 becomes 28 for February 2023. A month
    // outside 1 to 12 leaves the date invalid even at day 1, and today is used instead.
    const QDate date(year, month, day);
    SetDateTime(date.isValid() ? date : QDate::currentDate());
}

void TChnCalendar::MonthClick() {
    int year = dateTime.year();
    // With 2023 shown, position 13 becomes January 2024 and position 0 December 2022. The arrow
    // has to be back on a real month before SetDateTo reads its position below.
    if (udMonth->Position() == 13) {
        ++year;
        udYear->SetPosition(year);
        udMonth->SetPosition(1);
    } else if (udMonth->Position() == 0) {
        --year;
        udYear->SetPosition(year);
        udMonth->SetPosition(12);
    }
    SetDateTo(year, udMonth->Position(), dateTime.day());
    // At the ends of the range the date stays; the arrows follow it again.
    udYear->SetPosition(dateTime.year());
    udMonth->SetPosition(dateTime.month());
}

void TChnCalendar::YearClick() {
    // 29 February 2024 moved to 2023 becomes 28 February, as SetDateTo lowers the day.
    SetDateTo(udYear->Position(), dateTime.month(), dateTime.day());
    udYear->SetPosition(dateTime.year());
}

void TChnCalendar::MonthMenuClick(int month) {
    // Goes through the arrow's position so that the menu and the arrows share one path with the
    // same limits.
    udMonth->SetPosition(month);
    MonthClick();
}

void TChnCalendar::YearMenuClick(int year) {
    udYear->SetPosition(year);
    YearClick();
}

bool TChnCalendar::KeyPress(const QKeyEvent& event) {
    // Keys with Ctrl or Alt belong to others (shortcuts of the window below, the pop-up's owner).
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // The result says whether the key was handled. The arrow keys rely on SetDateTime to ignore
    // steps past the range and to build the new month when a step leaves the shown one.
    switch (event.key()) {
        case Qt::Key_Left:
            SetDateTime(dateTime.addDays(-1));
            return true;
        case Qt::Key_Right:
            SetDateTime(dateTime.addDays(1));
            return true;
        case Qt::Key_Up:
            SetDateTime(dateTime.addDays(-7));
            return true;
        case Qt::Key_Down:
            SetDateTime(dateTime.addDays(7));
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // As the month arrows do: the day is lowered to fit, and the ends of the range hold.
            udMonth->SetPosition(dateTime.month() + (event.key() == Qt::Key_PageUp ? -1 : 1));
            MonthClick();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (OnDateSelect) OnDateSelect();
            return true;
        default:
            return false;
    }
}

void TChnCalendar::SetDateTime(const QDate& date) {
    // An equal date ends here too: nothing is rebuilt and OnChange stays silent.
    if (!date.isValid() || date == dateTime || date.year() < udYear->Min() || date.year() > udYear->Max())
        return;
    dateTime = date;
    RebuildCells();
}

void TChnCalendar::RebuildCells() {
    if (!dateTime.isValid()) return;
    const QDate x = dateTime;
    udYear->SetPosition(x.year());
    udMonth->SetPosition(x.month());
    // The result is not tested: SetDateTime lets through years 1 to 2100, all within what Compute
    // accepts.
    chnCal.Compute(x);
    cnMonth = Q(chnCal.LunarMonthText);
    cnDay = Q(chnCal.LunarDayText);
    lblYear->setText(QString::number(x.year()));
    lblYear->adjustSize();
    lblMonth->setText(QString::number(x.month()));

    // Title cells are valid so that DrawCell paints them; SelectCell still refuses them by their
    // index.
    for (int i = kFirstTitleCell; i <= 42; ++i) cells[i].Valid = true;
    cells[41].DayText = Q(chnCal.YearGanZhi);
    cells[42].DayText = Q(chnCal.Zodiac) + QStringLiteral("年");
    statusText =
        (x.year() < 1949 ? Q(chnCal.EraText) : x.toString("yyyy-MM-dd")) + QStringLiteral(" 农历") + CnDate();
    lblStatus->setText(statusText);
    lblStatus->adjustSize();

    for (QString& text : weekNumbers) text.clear();
    for (int i = 1; i <= 37; ++i) {
        TcnDateInf& cell = cells[i];
        // Cells before the first and after the last day have to go back to empty, or they would
        // keep days of the month shown before.
        cell = TcnDateInf();
        cell.DayColor = (i % 7 == 1 || i % 7 == 0) ? TColorToQColor(255) : Color(ColorRole::ColorDate);
    }

    const QDate first(x.year(), x.month(), 1);
    // Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0 and the added 1
    // puts it in the first column.
    const int w = first.dayOfWeek() % 7 + 1;  // 1 = Sunday … 7 = Saturday
    int previousWeek = -1, weekRow = 0;
    TChnCal dayCal;
    for (int d = 1; d <= x.daysInMonth(); ++d) {
        const QDate day(x.year(), x.month(), d);
        const int i = w + d - 1;
        TcnDateInf& cell = cells[i];
        dayCal.Compute(day);
        const int week = day.weekNumber();
        // Weeks are ISO weeks, which start on Monday. The test is for a change and not for growth,
        // since 1 January may still lie in week 52 or 53 with week 1 after it.
        if (week != previousWeek && weekRow < 6) weekNumbers[weekRow++] = QString::number(week);
        previousWeek = week;
        cell.DayText = QString::number(d);
        cell.Day = d;
        // The lower text is overwritten by rank: lunar day, month name on the first of a lunar
        // month, solar festival, solar term, lunar festival. A day having the last three shows the
        // lunar festival, so the order of the tests must stay.
        cell.ShownText = Q(dayCal.LunarDayText);
        cell.CnColor = Color(ColorRole::ColorCnDate);
        if (dayCal.LunarDay == 1) {
            cell.ShownText = Q(dayCal.LunarMonthText);
            cell.CnColor = TColorToQColor(255);
        }
        if (!dayCal.SolarFestival.isEmpty()) {
            cell.ShownText = Q(dayCal.SolarFestival);
            cell.CnColor = Color(ColorRole::ColorHoliday);
        }
        if (!dayCal.SolarTerm.isEmpty()) {
            cell.ShownText = Q(dayCal.SolarTerm);
            cell.CnColor = Color(ColorRole::ColorLunarHolDay);
        }
        if (!dayCal.LunarFestival.isEmpty()) {
            cell.ShownText = Q(dayCal.LunarFestival);
            cell.CnColor = Color(ColorRole::ColorCnHolDay);
        }
        if (d == x.day()) {
            cells[40].DayText = Q(dayCal.Constellation);
            // While settingDate is on, SelectCell accepts a move without setting the date, so
            // moving the current cell from here cannot start another rebuild.
            settingDate = true;
            // Reverses the cell number: 14 gives row 2, column 7, and 15 gives row 3, column 1.
            const int row = i % 7 == 0 ? i / 7 : i / 7 + 1;
            const int col = i % 7 == 0 ? 7 : i % 7;
            grid->MoveCurrent(col, row);
            settingDate = false;
        }
        cell.Valid = true;
    }
    RenderBackground();
    grid->update();
    // Called last, when cells, status and current cell all agree with the new date.
    if (OnChange) OnChange();
}

QString TChnCalendar::StatusText() const {
    return statusText;
}

int TChnCalendar::SelectedCell() const {
    return grid->Col + 7 * (grid->Row - 1);
}

bool TChnCalendar::SelectCell(int col, int row) {
    if (settingDate) return true;
    // Column 0 holds the week numbers, column 8 the leftover width and row 0 the weekday names;
    // none can be selected.
    if (col == 0 || col == 8 || row == 0) return false;
    const int index = col + 7 * (row - 1);
    if (index > 37 || !cells[index].Valid) return false;
    SetDateTime(QDate(dateTime.year(), dateTime.month(), cells[index].Day));
    // mousePressed goes on at a press in the grid and off when the pointer leaves the calendar, so
    // OnDateClick does not answer a selection made before the mouse was used.
    if (OnDateClick && mousePressed) OnDateClick();
    return true;
}

void TChnCalendar::GridClick() {
    int col = 0, row = 0;
    if (!grid->CellAt(grid->mapFromGlobal(QCursor::pos()), &col, &row)) {
        // Without a real cursor (tests, touch) the click is on the current cell the grid reported.
        col = grid->Col;
        row = grid->Row;
    }
    // A click on a cell that SelectCell refused, such as a weekday name, differs from the current
    // cell and chooses nothing.
    if (col == grid->Col && row == grid->Row && OnDateSelect) OnDateSelect();
}

void TChnCalendar::GridMouseDown() {
    mousePressed = true;
}

void TChnCalendar::leaveEvent(QEvent* event) {
    mousePressed = false;
    QWidget::leaveEvent(event);
}

bool TChnCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menuMonth && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The sequence is built from the bare key code, so Shift+A and the keypad's 1 match as
        // well, while Ctrl or Alt rules the key out.
        const QKeySequence pressed(key->key());
        const bool plain = !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        for (QAction* item : menuMonth->actions()) {
            if (!plain || item->shortcut().isEmpty() || item->shortcut() != pressed) continue;
            // Closed before the trigger, so the menu is gone when the date changes and handlers
            // run.
            menuMonth->hide();
            item->trigger();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lblToday) {
            Today();
            return true;
        }
        if (watched == lblMonth || watched == lblMonthUnit) {
            MonthMenu()->popup(QCursor::pos());
            return true;
        }
        if (watched == lblYear || watched == lblYearUnit) {
            YearMenu()->popup(QCursor::pos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TChnCalendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // SetShowTitle lays the grid out for the current size and marks the background as stale. The
    // constructor sizes the widget before it creates the grid, hence the test.
    if (grid) SetShowTitle(showTitle);
    update();
}

void TChnCalendar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, RenderedBackground());
}

void TChnCalendar::RenderBackground() {
    // A calendar that is not shown (the picker's, until it drops down) holds no rendered background.
    backgroundStale = true;
    background = QPixmap();
    pictureLayer = QPixmap();
    update();
    grid->update();
}

const QPixmap& TChnCalendar::RenderedBackground() {
    // With no area the flag stays set, so the picture is drawn once the widget has a size.
    if (!backgroundStale || width() <= 0 || height() <= 0) return background;
    backgroundStale = false;
    background = QPixmap(size());
    background.fill(Qt::white);
    QPainter painter(&background);
    painter.setPen(Color(ColorRole::ColorShowFrame));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (showBackYearMonth && dateTime.isValid()) {
        const QRect g = grid->geometry();
        // The year goes into the part from the grid's top to half, the month below it. At the
        // default size the grid spans 40 to 226, half is 113, and the boxes are 73 and 113 pixels
        // high.
        const int half = (g.bottom() + 1) / 2;
        painter.setFont(MakeFont("Arial Black", 48));
        painter.setPen(Color(ColorRole::ColorBackYear));
        painter.drawText(QRect(g.left(), g.top(), g.width(), half - g.top()).translated(0, 6),
                         Qt::AlignCenter, QString::number(dateTime.year()));
        painter.setFont(MakeFont("Arial Black", 90));
        painter.setPen(Color(ColorRole::ColorBackMonth));
        painter.drawText(QRect(g.left(), half, g.width(), g.bottom() + 1 - half), Qt::AlignCenter,
                         QString::number(dateTime.month()));
    }
    // Ended here because the pixmap is read as an image and replaced further down, which must not
    // happen under an active painter.
    painter.end();

    if (backGround.isNull()) {
        pictureLayer = QPixmap();
    } else {
        pictureLayer = QPixmap(size());
        pictureLayer.fill(Qt::white);
        QPainter layer(&pictureLayer);
        QRect target(QPoint(0, 0), backGround.size());
        if (stretch) target.setSize(backGround.size().scaled(size(), Qt::KeepAspectRatio));
        if (center) target.moveCenter(rect().center());
        layer.drawPixmap(target, backGround);
        layer.end();

        // Pixels of the layer's top-left colour are its empty part and leave the background alone.
        const int p = alphaBlend % 100;
        // Both images get the same 32-bit format and have the widget's size, so one x and y
        // address the same spot in each and a pixel is one QRgb.
        QImage base = background.toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = pictureLayer.toImage().convertToFormat(QImage::Format_RGB32);
        // The layer was filled with white, so when the picture does not cover the corner, white is
        // the empty colour and white pixels of the picture are left out too.
        const QRgb empty = picture.pixel(0, 0);
        for (int y = 0; y < base.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(base.scanLine(y));
            const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < base.width(); ++x) {
                if (in[x] == empty) continue;
                // p is the picture's share in percent: with 30, a background of 255 and a picture
                // of 55 give (70 * 255 + 30 * 55) / 100 = 195.
                auto mix = [p](int b, int q) { return std::clamp(((100 - p) * b + p * q) / 100, 0, 255); };
                out[x] = qRgb(mix(qRed(out[x]), qRed(in[x])), mix(qGreen(out[x]), qGreen(in[x])),
                              mix(qBlue(out[x]), qBlue(in[x])));
            }
        }
        background = QPixmap::fromImage(base);
    }
    return background;
}

QString TChnCalendar::WeekdayTitle(int col, int textWidth) {
    static const char* const kShort[] = {"日", "一", "二", "三", "四", "五", "六"};
    if (textWidth <= 36) return QString::fromUtf8(kShort[col - 1]);
    // Column 1 is Sunday; QLocale counts Monday as 1 and Sunday as 7.
    return QLocale(QLocale::Chinese, QLocale::China).dayName(col == 1 ? 7 : col - 1, QLocale::LongFormat);
}

void TChnCalendar::DrawCell(QPainter& painter, int col, int row, const QRect& rect) {
    // Each cell first receives its piece of the rendered background.
    painter.drawPixmap(rect, RenderedBackground(), rect.translated(grid->pos()));
    if (row == 0) {
        const QRect textRect = rect.adjusted(0, 0, -2, 0);
        QString text;
        QColor color = Color(ColorRole::ColorTitleWeek);
        if (col >= 1 && col <= 7) {
            text = WeekdayTitle(col, textRect.width());
            if (col == 1 || col == 7) color = Color(ColorRole::ColorTitleWeekEnd);
        } else if (col == 0 && showWeekNum) {
            text = "W";
            color = Color(ColorRole::ColorWeekNum);
        }
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        painter.setPen(Color(ColorRole::ColorTitleWeekLine));
        painter.drawLine(rect.left(), rect.bottom() - 4, rect.right(), rect.bottom() - 4);
        if (col == 0 && showWeekNum) painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        return;
    }
    if (col == 0) {
        if (showWeekNum && !weekNumbers[row - 1].isEmpty()) {
            painter.setFont(MakeFont(QStringLiteral("宋体"), 9));
            painter.setPen(Color(ColorRole::ColorWeekNum));
            painter.drawText(rect, Qt::AlignCenter, weekNumbers[row - 1]);
            painter.setPen(Color(ColorRole::ColorTitleWeekLine));
            painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        }
        return;
    }
    if (col == 8) return;

    const int index = col + 7 * (row - 1);
    const bool selected = col == grid->Col && row == grid->Row;
    if (selected) {
        const QColor start = Color(ColorRole::ColorSelectedStart), end = Color(ColorRole::ColorSelectedEnd);
        const int h = rect.height();
        // A gradient of up to 256 strips. The bottom of strip k is the top of strip k + 1, so no
        // gap appears; in a cell 27 pixels high most strips round to no height and are skipped. k
        // = 128 lies halfway between the two colours.
        for (int k = 1; k <= 256; ++k) {
            const int top = qRound((k - 1) * h / 256.0), bottom = qRound(k * h / 256.0);
            if (bottom <= top) continue;
            auto channel = [k](int a, int b) { return qRound(a + k * (b - a) / 256.0); };
            painter.fillRect(rect.left(), rect.top() + top, rect.width(), bottom - top,
                             QColor(channel(start.red(), end.red()), channel(start.green(), end.green()),
                                    channel(start.blue(), end.blue())));
        }
    }
    if (!cells[index].Valid) return;
    if (index <= 37)
        DrawDayCell(painter, index, rect, selected);
    else if (index >= kFirstTitleCell)
        DrawTitleCell(painter, index, rect);
}

void TChnCalendar::DrawDayCell(QPainter& painter, int index, const QRect& rect, bool selected) {
    const TcnDateInf& cell = cells[index];
    // The lower half takes the odd pixel: a height of 27 splits into 13 and 14.
    const QRect upper(rect.left() + 2, rect.top(), rect.width() - 4, rect.height() / 2);
    const QRect lower(rect.left() + 2, rect.top() + rect.height() / 2, rect.width() - 4,
                      rect.height() - rect.height() / 2);
    QString text = cell.DayText;
    bool defaultDraw = true;
    // The handler works on a local copy of the text, so the stored cell stays as it is.
    if (OnDrawDateCell) OnDrawDateCell(this, cell.Day, painter, rect, selected, text, defaultDraw);
    if (defaultDraw) {
        painter.setFont(fontDate);
        painter.setPen(cell.DayColor);
        painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, text);
    }
    text = cell.ShownText;
    // Set again so that the first handler's answer does not carry over to the lunar text.
    defaultDraw = true;
    if (OnDrawCnDateCell) OnDrawCnDateCell(this, cell.Day, painter, rect, selected, text, defaultDraw);
    if (defaultDraw) {
        painter.setFont(fontCnDate);
        painter.setPen(cell.CnColor);
        painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
        // The frame belongs to the default drawing of the lunar text: when defaultDraw is off, the
        // frame is left out too.
        if (selected) {
            painter.setPen(Color(ColorRole::ColorSelectedFrame));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
}

void TChnCalendar::DrawTitleCell(QPainter& painter, int index, const QRect& rect) {
    const QString& text = cells[index].DayText;
    if (text.isEmpty()) return;
    const QRect area = rect.adjusted(0, 8, 0, 0);
    painter.setFont(MakeFont(QStringLiteral("宋体"), 9));
    if (index == kFirstTitleCell) {
        painter.setPen(Color(ColorRole::ColorTitleConstellation));
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom, text);
    } else {
        // The sexagenary name and the animal read as one text across cells 41 and 42.
        painter.setPen(Color(ColorRole::ColorTitleAnimalsYear));
        // Cell 41 is aligned right and cell 42 left, so 甲子 and 鼠年 meet at the border between them.
        painter.drawText(area, (index == 41 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom, text);
    }
}
