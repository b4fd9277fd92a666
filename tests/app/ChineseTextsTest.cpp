/*
 * Checks that standard button, colour dialog and day-name texts turn Chinese while the default
 * locale is English. The default locale and the installed translators belong to the whole process,
 * so the test undoes both at its end.
 */
#include "app/QKApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

// The toolkit's own texts (standard buttons, its dialogs, day names) are Chinese on the desk, whatever the
// system's locale; the program takes them from Debian's Qt translations.
TEST(ChineseTexts, TheToolkitsOwnTextsAreChineseInAnEnglishLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TQKApplication::UseChineseTexts();

    QMessageBox box(QMessageBox::Question, "t", "x",
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    const std::pair<QMessageBox::StandardButton, const char*> buttons[] = {{QMessageBox::Ok, "确定"},
                                                                           {QMessageBox::Cancel, "取消"},
                                                                           {QMessageBox::Yes, "是(&Y)"},
                                                                           {QMessageBox::No, "否(&N)"}};
    for (const auto& [button, text] : buttons) EXPECT_EQ(box.button(button)->text(), QString::fromUtf8(text));
    QColorDialog colours;
    EXPECT_EQ(colours.windowTitle(), QString::fromUtf8("选择颜色"));
    // QLocale counts days from Monday as 1, so 7 is Sunday. QLocale() copies the current default,
    // so this also shows the English one was replaced.
    EXPECT_EQ(QLocale().dayName(7, QLocale::ShortFormat), QString::fromUtf8("周日"));

    // The checks above are EXPECTs, so a failed one still reaches this clean-up.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(previous);
}
