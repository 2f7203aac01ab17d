#include "game_palette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {
double Luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

constexpr double Readable = 4.5;

// `colour` taken towards black (against a lighter partner) or white (against a darker one) in
// steps of 5 %, until it reads against `partner`. Fusion's selection (48, 140, 198) becomes
// (41, 119, 168) so, the colour the game has always had.
QColor ReadableAgainst(const QColor &colour, const QColor &partner)
{
    if (ColourContrast(colour, partner) >= Readable)
        return colour;
    const bool darken = Luminance(partner) > Luminance(colour);
    auto part = [darken](int value, double keep) { return darken ? qRound(value * keep) : 255 - qRound((255 - value) * keep); };
    QColor candidate = colour;
    for (int step = 1; step <= 20; ++step) {
        const double keep = 1.0 - 0.05 * step;
        candidate = QColor(part(colour.red(), keep), part(colour.green(), keep), part(colour.blue(), keep), colour.alpha());
        if (ColourContrast(candidate, partner) >= Readable)
            break;
    }
    return candidate;
}

// A colour that must read against another: the first is changed where it does not.
struct TReadablePair
{
    QPalette::ColorRole Changed;
    QPalette::ColorRole Against;
};
const TReadablePair ReadablePairs[] = {
    {QPalette::Highlight, QPalette::HighlightedText},   {QPalette::PlaceholderText, QPalette::Base},
    {QPalette::Link, QPalette::Window},
};
const TReadablePair DisabledPairs[] = {
    {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base}, {QPalette::ButtonText, QPalette::Button},
};

// The roles of `palette` that read below 4.5:1, made to read; nothing else is set.
QPalette ReadableRoles(const QPalette &palette)
{
    QPalette changes;
    changes.setResolveMask(0);
    auto fix = [&](QPalette::ColorGroup group, const TReadablePair &pair) {
        const QColor colour = palette.color(group, pair.Changed);
        const QColor readable = ReadableAgainst(colour, palette.color(group, pair.Against));
        if (readable != colour)
            changes.setColor(group, pair.Changed, readable);
    };
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const TReadablePair &pair : ReadablePairs)
            fix(group, pair);
    }
    for (const TReadablePair &pair : DisabledPairs)
        fix(QPalette::Disabled, pair);
    return changes;
}

// The roles that `changes` sets, set on the widget over those it has set itself.
void SetRoles(QWidget *widget, const QPalette &changes)
{
    if (changes.resolveMask() == 0)
        return;
    QPalette own = widget->testAttribute(Qt::WA_SetPalette) ? widget->palette() : QPalette();
    if (!widget->testAttribute(Qt::WA_SetPalette))
        own.setResolveMask(0);
    widget->setPalette(changes.resolve(own));
}

QPalette MakeGamePalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette light = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
    // Every role set, so that none is left to the scheme of the desktop or of a widget's class.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto cg = static_cast<QPalette::ColorGroup>(group);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto cr = static_cast<QPalette::ColorRole>(role);
            if (cr != QPalette::NoRole)
                light.setBrush(cg, cr, light.brush(cg, cr));
        }
    }
    const QPalette readable = ReadableRoles(light);
    return readable.resolve(light);
}
} // namespace

double ColourContrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkScheme(const QPalette &palette)
{
    return Luminance(palette.color(QPalette::WindowText)) > Luminance(palette.color(QPalette::Window));
}

QPalette GamePalette()
{
    static const QPalette palette = MakeGamePalette();
    return palette;
}

void UseGamePalette(QWidget *window)
{
    // The roles the form sets stay, the game's palette gives all others; the window's controls
    // take them all from it (a role a parent sets wins over the palette of a control's class).
    QPalette own = window->palette();
    if (!window->testAttribute(Qt::WA_SetPalette))
        own.setResolveMask(0);
    window->setPalette(own.resolve(GamePalette()));
}

void UseDesktopPalette(QWidget *window)
{
    if (IsDarkScheme(QApplication::palette(window))) {
        // Parents first: a control's own colours go with its window's.
        window->setPalette(QPalette());
        for (QWidget *control : window->findChildren<QWidget *>()) {
            if (control->testAttribute(Qt::WA_SetPalette))
                control->setPalette(QPalette());
        }
    }
    SetRoles(window, ReadableRoles(window->palette()));
}
