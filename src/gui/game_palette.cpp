#include "game_palette.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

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

// `base` with every role that `top` sets taken from `top`; the roles either sets count as set
// (QPalette::resolve keeps only the first's), so that the widget's children inherit them all.
QPalette RolesOver(const QPalette &top, QPalette base)
{
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto cg = static_cast<QPalette::ColorGroup>(group);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto cr = static_cast<QPalette::ColorRole>(role);
            if (top.isBrushSet(cg, cr))
                base.setBrush(cg, cr, top.brush(cg, cr));
        }
    }
    return base;
}

// The roles the widget sets itself, nothing inherited.
QPalette OwnRoles(const QWidget *widget)
{
    QPalette own = widget->palette();
    if (!widget->testAttribute(Qt::WA_SetPalette))
        own.setResolveMask(0);
    return own;
}

// The roles that `changes` sets, set on the widget over those it has set itself.
void SetRoles(QWidget *widget, const QPalette &changes)
{
    if (changes.resolveMask() != 0)
        widget->setPalette(RolesOver(changes, OwnRoles(widget)));
}

// The window and every control in it with colours of its own (a panel's darker grey) readable.
// Parents come before their children in the list, so a child checks against what it inherits.
void MakeReadable(QWidget *window)
{
    SetRoles(window, ReadableRoles(window->palette()));
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->testAttribute(Qt::WA_SetPalette))
            SetRoles(control, ReadableRoles(control->palette()));
    }
}

// Fusion's light palette, as Qt 6 builds it where no desktop scheme asks for another; written out
// here because the style's own palette follows a dark platform theme.
QPalette FusionLight()
{
    const QColor ground(239, 239, 239);
    const QColor mid = ground.darker(130), dark = ground.darker(150), shadow = dark.darker(135);
    const QColor disabledText(190, 190, 190);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);
    QPalette palette(Qt::black, ground, ground.lighter(150), dark, mid, Qt::black, Qt::white);
    palette.setBrush(QPalette::Midlight, mid.lighter(110));
    palette.setBrush(QPalette::Button, ground);
    palette.setBrush(QPalette::Shadow, shadow);
    palette.setBrush(QPalette::HighlightedText, Qt::white);
    palette.setBrush(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setBrush(QPalette::Disabled, QPalette::Base, ground);
    palette.setBrush(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    palette.setBrush(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    palette.setBrush(QPalette::Active, QPalette::Highlight, QColor(48, 140, 198));
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, QColor(48, 140, 198));
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    palette.setBrush(QPalette::PlaceholderText, placeholder);
    return palette;
}

QPalette MakeGamePalette()
{
    QPalette light = FusionLight();
    // Every role set, so that none is left to the scheme of the desktop or of a widget's class.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto cg = static_cast<QPalette::ColorGroup>(group);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto cr = static_cast<QPalette::ColorRole>(role);
            if (cr != QPalette::NoRole)
                light.setBrush(cg, cr, light.brush(cg, cr));
        }
    }
    return RolesOver(ReadableRoles(light), light);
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
    window->setPalette(RolesOver(OwnRoles(window), GamePalette()));
    MakeReadable(window);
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
    MakeReadable(window);
}
