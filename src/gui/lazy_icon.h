// An icon of picture files bound into the program, each of a known size, that reads a file only
// when a pixmap of that size is asked for: a window that draws its tool bar at 24 pixels decodes
// the 24-pixel files and never the larger ones, and measuring the icon decodes nothing.
#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>

struct TIconFile
{
    QString Name;
    QSize Size;     // the picture's size in pixels, as the file has it
    int Scale = 1;  // the screen density it is drawn for: 2 for a file named "@2x"
};

// The icon of these files, drawn as QIcon draws the same files added to it: the files of the
// screen's density (the densest not above it), of those the smallest at least as large as asked
// or else the largest, brought down where it is larger.
QIcon LazyIcon(const QList<TIconFile> &files);
