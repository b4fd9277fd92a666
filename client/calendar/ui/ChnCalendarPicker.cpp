/*
 * Shows a date as three small edits with its lunar text beside them, and drops down a month
 * calendar to choose another. DropDown reads the typed numbers, hands them to the calendar, places
 * the pop-up and gives the calendar's grid the focus. The chosen day comes back through
 * OnDateSelect to ChooseDay, which passes it to SetDateTime, where the edits and the lunar text
 * are refreshed. Typing alone doesn't change the stored date.
 */
#include "calendar/ui/ChnCalendarPicker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "calendar/ui/ChnCalendar.h"
#include "calendar/ui/ChnCalendarGrid.h"
#include "calendar/ui/DownButton.h"
#include "calendar/ui/MonthDayEdit.h"
#include "console/base/Gbk.h"

namespace {

constexpr int kPickerWidth = 170;
constexpr int kPickerHeight = 21;
constexpr int kEditHeight = 13;
// The day edit ends at 47 + 13 = 60, which leaves a gap of 4 pixels before the lunar text.
constexpr int kLunarTextX = 64;

// A number typed into an edit, or the same part of today's date when it is not a number.
int EditNumber(const TMonthDayEdit* edit, int fallback) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

TChnCalendarPicker::TChnCalendarPicker(QWidget* parent)
    : QWidget(parent), cnDateColor(TColorToQColor(32768)) {
    // The widget is still hidden, so Qt holds the resize event back until it is shown. resizeEvent
    // uses the edits and the button, which don't exist yet at this point.
    resize(kPickerWidth, kPickerHeight);
    edYear = new TMonthDayEdit(this);
    edYear->setObjectName("edYear");
    edYear->setGeometry(3, 4, 25, kEditHeight);
    edMonth = new TMonthDayEdit(this);
    edMonth->setObjectName("edMonth");
    edMonth->setGeometry(31, 4, 13, kEditHeight);
    edDay = new TMonthDayEdit(this);
    edDay->setObjectName("edDay");
    edDay->setGeometry(47, 4, 13, kEditHeight);
    // The edits are as narrow as the field's layout wants; a small font keeps four digits in 25 pixels.
    for (TMonthDayEdit* edit : {edYear, edMonth, edDay}) {
        QFont small = edit->font();
        small.setPixelSize(10);
        edit->setFont(small);
        // Keys reach eventFilter before the edit, which lets the drop-down keys work from
        // whichever edit has the focus.
        edit->installEventFilter(this);
    }
    button = new TDownButton(this);
    button->OnClick = [this] { DropDown(); };

    popup = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    popup->setObjectName("CalendarPopup");
    popup->resize(313, 253);
    popup->hide();

    // Must follow the creation of the edits, because it writes their text.
    SetDateTime(QDate::currentDate());
}

TChnCalendarPicker::~TChnCalendarPicker() = default;

// Builds the calendar on the first call and returns the same one afterwards. The pop-up is its
// parent and deletes it.
TChnCalendar* TChnCalendarPicker::ChnCalendar() {
    if (chnCalendar) return chnCalendar;
    chnCalendar = new TChnCalendar(popup);
    chnCalendar->setObjectName("ChnCalendar");
    chnCalendar->setGeometry(0, 0, 313, 253);
    // OnChange is looked up when the calendar reports a change, so the owner may set it after the
    // calendar was made.
    chnCalendar->OnChange = [this] {
        if (OnChange) OnChange();
    };
    chnCalendar->OnDateSelect = [this] { ChooseDay(); };
    return chnCalendar;
}

void TChnCalendarPicker::SetDateTime(const QDate& date) {
    if (date == dateTime) return;
    dateTime = date;
    // The year is padded to four digits, so 987 shows as 0987, while month and day stay unpadded.
    edYear->setText(QString::number(date.year()).rightJustified(4, '0'));
    edMonth->setText(QString::number(date.month()));
    edDay->setText(QString::number(date.day()));
    if (chnCal.Compute(date)) {
        lunarText =
            GbkToQString(chnCal.YearGanZhi + chnCal.Zodiac + chnCal.LunarMonthText + chnCal.LunarDayText);
    }
    update();
}

void TChnCalendarPicker::DropDown() {
    const QDate today = QDate::currentDate();
    const int year = EditNumber(edYear, today.year());
    const int month = EditNumber(edMonth, today.month());
    const int day = EditNumber(edDay, today.day());
    // Each part falls back on its own, so the mix can be impossible: 2024, 2 and an empty day on
    // the 30th make 30 February, and today is shown instead.
    const QDate typed(year, month, day);
    // A year the month view does not show leaves it on its previous date.
    ChnCalendar()->SetDateTime(typed.isValid() ? typed : today);
    PlaceCalendarPopup(popup, this);
    popup->show();
    // Focus goes to the grid once the pop-up is visible, so the arrow keys move the selected day
    // at once.
    chnCalendar->Grid()->setFocus();
}

// The edits keep their own editing keys; Alt+Down and F4 open the pop-up as on any drop-down field.
bool TChnCalendarPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
        // The keypad flag is ignored, but another modifier rules F4 out, so Alt+F4 keeps its usual
        // meaning.
        const bool f4 = key->key() == Qt::Key_F4 && !(key->modifiers() & ~Qt::KeypadModifier);
        if (altDown || f4) {
            DropDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TChnCalendarPicker::ChooseDay() {
    SetDateTime(chnCalendar->DateTime());
    popup->hide();
}

void TChnCalendarPicker::resizeEvent(QResizeEvent*) {
    // At the default height of 21 this gives (21 - 13) / 2 = 4, the same top as in the
    // constructor.
    const int top = (height() - kEditHeight) / 2;
    edYear->move(3, top);
    edMonth->move(31, top);
    edDay->move(47, top);
    const int inset = 2;
    const int buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QRect inner = rect().adjusted(inset, inset, -inset, -inset);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // QRect::right() is the last pixel inside, hence the + 1. With a width of 170 and a 17-pixel
    // button, inner spans 2 to 167 and the button starts at 151.
    button->setGeometry(rightToLeft ? inner.left() : inner.right() + 1 - buttonWidth, inner.top(),
                        buttonWidth, inner.height());
}

void TChnCalendarPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const QColor color = pal.color(QPalette::Base);
    for (TMonthDayEdit* edit : {edYear, edMonth, edDay}) {
        QPalette editPalette = edit->palette();
        editPalette.setColor(QPalette::Base, color);
        edit->setPalette(editPalette);
    }
    painter.fillRect(rect(), color);
    // A sunken border: outer frame in the highlight colour, inner in the face colour, each with a
    // shadow line along its top and left.
    const QRect outer = rect().adjusted(0, 0, -1, -1), inner = outer.adjusted(1, 1, -1, -1);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawRect(outer);
    painter.setPen(pal.color(QPalette::Button));
    painter.drawRect(inner);
    // Drawn after both frames, so the dark lines cover their top and left sides.
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    const int y = (height() - painter.fontMetrics().height()) / 2;
    // drawText takes a baseline, not a top edge, so the ascent is added to the centred top.
    const int baseline = y + painter.fontMetrics().ascent();
    painter.setPen(pal.color(QPalette::WindowText));
    painter.drawText(28, baseline, "-");
    painter.drawText(43, baseline, "-");
    painter.setPen(cnDateColor);
    painter.drawText(kLunarTextX, baseline, lunarText);
}

// Works in screen coordinates on plain values. With a work area of 1024 by 768 and a picker 21
// high at (900, 700), a 313 by 253 pop-up moves left to 711. Only 47 pixels remain below against
// 700 above, so it opens upwards with its top at 447.
QRect PlaceCalendarPopup(const QSize& popupSize, const QPoint& pickerTopLeft, int pickerHeight,
                         const QRect& workArea) {
    const int waLeft = workArea.x(), waTop = workArea.y();
    const int waRight = workArea.x() + workArea.width(), waBottom = workArea.y() + workArea.height();
    int left = pickerTopLeft.x();
    int top = pickerTopLeft.y() + pickerHeight + 1;
    int width = popupSize.width(), height = popupSize.height();
    if (workArea.width() < width) width = workArea.width();
    if (left + width > waRight) {
        left = waRight - width;
        if (left < waLeft) left = waLeft;
    }
    const int roomBelow = waBottom - pickerTopLeft.y() - pickerHeight;
    const int roomAbove = pickerTopLeft.y() - waTop;
    // It flips only when there is more room above; otherwise it stays below and is cut to fit at
    // the end.
    if (top + height > waBottom && roomBelow < roomAbove) top = pickerTopLeft.y() - height;
    if (top < waTop) {
        // The height shrinks by the part cut off at the top, so the bottom edge still meets the
        // picker.
        height -= waTop - top;
        top = waTop;
    }
    if (top + height > waBottom) height = waBottom - top;
    return QRect(left, top, width, height);
}

void PlaceCalendarPopup(QWidget* popup, QWidget* picker) {
    // A pop-up is a window of its own, so its geometry needs global coordinates.
    const QPoint topLeft = picker->mapToGlobal(QPoint(0, 0));
    QScreen* screen = picker->screen() ? picker->screen() : QApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    popup->setGeometry(PlaceCalendarPopup(QSize(313, 253), topLeft, picker->height(), workArea));
}
