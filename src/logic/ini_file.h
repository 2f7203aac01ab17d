// The INI accessor of the settings file: reads the whole file once, answers lookups with
// case-insensitive first-match rules, and writes it back normalised (CR LF, stripped lines)
// while keeping sections, keys and comments it does not own in their order.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class TIniFile
{
public:
    // Reads the whole file if it exists; a missing file holds no values and is not created.
    // A file that exists but cannot be read, is not a regular file or is larger than 1 MiB raises
    // "Unable to open file".
    explicit TIniFile(const QString &fileName);

    // A value that is not UTF-8 comes with each byte above 0x7F as U+DC80..U+DCFF, which the
    // writes turn back into the same bytes.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // A whole signed decimal number ("+" allowed) in the 32-bit range, else def.
    qint32 ReadInteger(const QString &section, const QString &key, qint32 def) const;
    // A missing key or an empty value gives def; otherwise true exactly when it starts with "1".
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Writes change the text in memory only. CR and LF in any argument become spaces, so no
    // value can add lines to the file.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, qint32 value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // The normalised file text exactly as UpdateFile writes it.
    QByteArray Serialized() const;
    // Saves Serialized() atomically, creating the directory with any missing parent. A text over
    // the 1 MiB that reading takes is not written: the save raises a message saying so.
    void UpdateFile();

private:
    struct TIniLine
    {
        QByteArray Key;   // empty for a comment and for a line that had no "="
        QByteArray Value; // the comment's whole text for a comment
        bool IsComment = false;
    };
    struct TIniSection
    {
        QByteArray Name;         // the comment's text for the block before the first header
        bool IsPreamble = false; // a comment block before the first header; never matches
        std::vector<TIniLine> Lines;
    };

    void Parse(const QByteArray &text);
    void AddLine(QByteArrayView line);
    // Index of the first section of that name, or -1.
    qsizetype IndexOfSection(QByteArrayView name) const;
    const QByteArray *FindValue(const QString &section, const QString &key) const;

    QString FFileName;
    bool FHasBom = false;
    std::vector<TIniSection> FSections;
};
