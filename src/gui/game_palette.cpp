#include "game_palette.h"

#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <memory>

namespace {
QPalette MakeGamePalette()
{
    // The look the game has always had on a light desktop: the Fusion style's own palette, with
    // every role fixed so that none comes from the desktop's scheme. Only what read below 4.5:1
    // there is darker: the selection and greyed text.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette light = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto cg = static_cast<QPalette::ColorGroup>(group);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto cr = static_cast<QPalette::ColorRole>(role);
            if (cr != QPalette::NoRole)
                palette.setBrush(cg, cr, light.brush(cg, cr));
        }
    }
    palette.setColor(QPalette::All, QPalette::Highlight, QColor(41, 119, 168));
    palette.setColor(QPalette::All, QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::All, QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::All, QPalette::ToolTipText, Qt::black);
    const QColor grey(90, 90, 90); // 4.5:1 on the top panel's darker grey too
    palette.setColor(QPalette::All, QPalette::PlaceholderText, grey);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, grey);
    return palette;
}
} // namespace

QPalette GamePalette()
{
    static const QPalette palette = MakeGamePalette();
    return palette;
}

namespace {
// `base` with every role that `own` sets itself taken from `own`.
QPalette OwnRolesOver(const QPalette &own, QPalette base)
{
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto cg = static_cast<QPalette::ColorGroup>(group);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto cr = static_cast<QPalette::ColorRole>(role);
            if (own.isBrushSet(cg, cr))
                base.setBrush(cg, cr, own.brush(cg, cr));
        }
    }
    return base;
}
} // namespace

void UseGamePalette(QWidget *window)
{
    // The roles the form sets stay; the game's palette fills in all the others. A control with
    // colours of its own took its other roles from the desktop's scheme when the form built it:
    // it takes them from its parent instead (parents come before their children in the list).
    window->setPalette(OwnRolesOver(window->palette(), GamePalette()));
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->testAttribute(Qt::WA_SetPalette) && control->parentWidget())
            control->setPalette(OwnRolesOver(control->palette(), control->parentWidget()->palette()));
    }
}

