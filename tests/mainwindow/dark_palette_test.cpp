// The windows under a dark desktop palette (as KDE's Breeze Dark gives it):
// every label, field and button text stands out from its background by the
// WCAG contrast ratio of at least 4.5, every tick box and option circle by 3,
// as rendered.
#include "tests/mainwindow/form1_fixture.h"

#include "graph/graph_data_window.h"
#include "graph/graph_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace bypass {
namespace {

// The one-colour QPalette constructor works out all the roles from the window colour, and the
// calls below then replace those that matter here. Setting a role without naming a colour group
// sets it for the active, inactive and disabled groups alike.
QPalette breezeDark() {
    const QColor window(49, 54, 59);
    const QColor text(239, 240, 241);
    QPalette dark(window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(35, 38, 41));
    dark.setColor(QPalette::AlternateBase, QColor(49, 54, 59));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Light, QColor(64, 70, 76));
    dark.setColor(QPalette::Midlight, QColor(54, 59, 64));
    dark.setColor(QPalette::Mid, QColor(43, 47, 51));
    dark.setColor(QPalette::Dark, QColor(30, 33, 36));
    dark.setColor(QPalette::Shadow, QColor(0, 0, 0));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, text);
    return dark;
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(QColor colour) {
    // Undoes the sRGB gamma of a channel between 0 and 1, with a straight line for the darkest
    // values and a power curve above them. The weights below add up to 1, so white has luminance 1
    // and black 0.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The order of the arguments does not matter, and the result runs from 1 for equal colours to 21
// for black on white (1.05 / 0.05). The palette's text on its window colour has luminances of
// about 0.870 and 0.036, so 0.920 / 0.086 gives about 10.7.
double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the picture has: its background.
QColor background(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    // The map is ordered by colour and max_element keeps the first of equals, so a tie goes to the
    // lowest QRgb value. The image must have at least one pixel, or there is no entry to
    // dereference.
    return QColor(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                      return a.second < b.second;
                  })->first);
}

// The strongest contrast of any pixel within `area` against the background.
double inkContrast(const QImage& image, QRect area, QColor paper) {
    // The strongest pixel counts because smoothed glyph edges blend into the background and would
    // drag down an average. Starting at 1, the lowest possible ratio, makes an empty area or a
    // blank picture fail both thresholds.
    double strongest = 1;
    // Clipping keeps pixel() within the image. QRect's bottom and right are the last row and
    // column inside it, hence the <= in the loops.
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            strongest = std::max(strongest, contrast(QColor(image.pixel(x, y)), paper));
        }
    }
    return strongest;
}

QImage picture(QWidget* widget) {
    // RGB32 is always opaque, so equal colours compare equal as QRgb keys when background() counts
    // them.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Checks the descendants of the window, not the window itself. The window must already be shown,
// since children of a hidden window are not visible and would all be skipped.
void expectReadable(QWidget* window) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A disabled command is meant to look faint.
        if (!widget->isVisible() || !widget->isEnabled() || widget->width() < 4 ||
            widget->height() < 4) {
            continue;
        }
        const std::string name = widget->objectName().toStdString();
        const QImage image = picture(widget);
        // Each widget is measured against its own most frequent colour, so fields and buttons need
        // not share the window's background.
        const QColor paper = background(image);
        if (auto* option = qobject_cast<QAbstractButton*>(widget);
            option != nullptr &&
            (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget))) {
            QStyleOptionButton style;
            style.initFrom(option);
            const QStyle::SubElement element = qobject_cast<QRadioButton*>(widget)
                                                   ? QStyle::SE_RadioButtonIndicator
                                                   : QStyle::SE_CheckBoxIndicator;
            // The style gives the indicator's place in the widget's own coordinates, which are
            // also those of the grabbed picture.
            const QRect indicator = option->style()->subElementRect(element, &style, option);
            EXPECT_GE(inkContrast(image, indicator, paper), 3.0) << name << " indicator";
            EXPECT_GE(inkContrast(image, image.rect(), paper), 4.5) << name << " caption";
        } else if (qobject_cast<QLabel*>(widget) != nullptr ||
                   qobject_cast<QLineEdit*>(widget) != nullptr ||
                   qobject_cast<QPushButton*>(widget) != nullptr ||
                   qobject_cast<QGroupBox*>(widget) != nullptr) {
            if (auto* label = qobject_cast<QLabel*>(widget);
                label != nullptr && label->text().isEmpty()) {
                continue; // the logo
            }
            EXPECT_GE(inkContrast(image, image.rect(), paper), 4.5)
                << name << " " << widget->metaObject()->className() << " in "
                << widget->parentWidget()->objectName().toStdString();
        }
        if (const char* folder = std::getenv("BYPASSCALC_SAVE_PICTURES")) {
            image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                       QString::fromStdString(name) + QStringLiteral(".png"));
        }
    }
}

class DarkPaletteTest : public Form1Test {
  protected:
    void SetUp() override {
        // The palette is set before the base SetUp creates the form, and put back only after the
        // base TearDown has destroyed it. It belongs to the whole application, so leaving it would
        // colour later tests.
        previous = QApplication::palette();
        QApplication::setPalette(breezeDark());
        Form1Test::SetUp();
    }
    void TearDown() override {
        Form1Test::TearDown();
        QApplication::setPalette(previous);
    }
    QPalette previous;
};

TEST_F(DarkPaletteTest, EveryTextAndOptionOfTheMainWindowStandsOut) {
    click("Option4");
    click("Check1");
    // File mode hides most of these, and Label9 and Label10 stay hidden in both modes, so they are
    // shown by hand to check everything in one pass.
    for (const char* name :
         {"Label2", "Text1", "Label6", "Label3", "Text2", "Label7", "Label9", "Label10"}) {
        control<QWidget>(name)->show();
    }
    // An empty field has no ink and would score 1, so every field gets some text.
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        field->setText(QStringLiteral("0.1"));
    }
    expectReadable(form.get());
    if (const char* folder = std::getenv("BYPASSCALC_SAVE_PICTURES")) {
        picture(form.get()).save(QString::fromLocal8Bit(folder) + QStringLiteral("/form.png"));
    }
}

TEST_F(DarkPaletteTest, TheGraphWindowsLabelsReadoutAndButtonsStandOut) {
    for (QWidget* window : {static_cast<QWidget*>(&form->graphWindow()),
                            static_cast<QWidget*>(&form->graphDataWindow())}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        expectReadable(window);
    }
}

} // namespace
} // namespace bypass
