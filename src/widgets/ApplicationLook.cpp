#include "ApplicationLook.h"

#include "EnterKey.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTranslator>

namespace cangshu {

namespace {

// Fusion gives every captioned push button at least 80 pixels, so a window's row of
// fourteen commands cannot fit a 1024-pixel screen. Buttons here are as wide as their
// caption needs, and never narrower than a two-character "确定" looks right.
class DeskStyle : public QProxyStyle {
public:
    DeskStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (type != CT_PushButton || !button || button->text.isEmpty())
            return size;
        int width = contents.width() + pixelMetric(PM_ButtonMargin, option, widget) +
                    2 * pixelMetric(PM_DefaultFrameWidth, option, widget) + 2;
        if (button->features & QStyleOptionButton::AutoDefaultButton)
            width += 2 * pixelMetric(PM_ButtonDefaultIndicator, option, widget);
        size.setWidth(std::max(width, kLeastButtonWidth));
        return size;
    }

private:
    static constexpr int kLeastButtonWidth = 56;
};

} // namespace

void applyApplicationLook() {
    QApplication::setStyle(new DeskStyle);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(10);
    QApplication::setFont(font);
    installEnterClicksFocusedButton();
    installScreenFit();

    // Qt's own buttons and dialogs ("确定", "另存为") speak the operator's language too.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace cangshu
