#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace sorvane {

// The icon of a tool-bar button, by its caption: "Add", "Remove", "Scan", "Clear", "Find", "All",
// "Invert", "Copy", "None" or "Delete". The desktop theme's icon is used when it has one; otherwise
// the program's own drawing, in 24 and 32 pixels, with a greyed, faded look for the disabled state.
// An unknown name gives a null icon.
QIcon toolIcon(const QString& name);

// The program's own drawing for a button, without asking the theme (null for an unknown name).
QIcon ownToolIcon(const QString& name);

// The freedesktop icon name tried first for a button ("" for an unknown name).
QString toolIconThemeName(const QString& name);

// The ten button captions, in tool-bar order.
QStringList toolIconNames();

// The window icon: an envelope with an at sign.
QIcon applicationIcon();

} // namespace sorvane
