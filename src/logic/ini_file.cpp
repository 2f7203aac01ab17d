#include "ini_file.h"

#include "file_stream.h"
#include "text_strip.h"
#include "gemino_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <limits>

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
// The game writes under 1 KB. A MiB leaves a thousand times that for comments and other tools'
// sections, while reading one costs a few MB at most; a larger file is not a settings file, and
// reading it whole could exhaust memory (a sparse file claims any size without using the disk).
constexpr qint64 MaxIniFileSize = 1024 * 1024;
// A byte of a value that is not UTF-8 is kept as the lone low surrogate U+DC00 + byte, which no
// UTF-8 text decodes to, and becomes that byte again when written: a name the game did not write
// survives a save unchanged.
constexpr char16_t RawByteBase = 0xDC00;
constexpr QByteArrayView LineEnd("\r\n");

QByteArrayView Stripped(QByteArrayView text) { return StripControls(text); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII case; an empty name matches nothing.
bool SameName(QByteArrayView stored, QByteArrayView wanted)
{
    if (stored.isEmpty() || stored.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (AsciiLower(stored[i]) != AsciiLower(wanted[i]))
            return false;
    }
    return true;
}

bool IsRawByte(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= RawByteBase + 0x80 && c <= RawByteBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

QString DecodeValue(const QByteArray &value)
{
    if (value.isValidUtf8())
        return QString::fromUtf8(value);
    QString text;
    for (char c : value)
        text += QChar(static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : char16_t(RawByteBase + static_cast<unsigned char>(c)));
    return text;
}

// The UTF-8 bytes of a text that must stay on one line of the file; kept raw bytes come back as
// they were read.
QByteArray OneLine(const QString &text)
{
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsRawByte(text, i)) {
            bytes += QStringView(text).sliced(start, i - start).toUtf8();
            bytes += char(text[i].unicode() - RawByteBase);
            start = i + 1;
        }
    }
    bytes += QStringView(text).sliced(start).toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    return bytes;
}

// Plain decimal with an optional sign; anything else (hex, spaces, fractions) is rejected.
bool ParseInt32(QByteArrayView text, qint32 &result)
{
    const bool negative = text.startsWith('-');
    if (negative || text.startsWith('+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return false;
    const qint64 limit = negative ? -qint64(std::numeric_limits<qint32>::min())
                                  : qint64(std::numeric_limits<qint32>::max());
    qint64 magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return false;
    }
    result = qint32(negative ? -magnitude : magnitude);
    return true;
}

void AppendLine(QByteArray &out, QByteArrayView line)
{
    out.append(line);
    out.append(LineEnd);
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : FFileName(fileName)
{
    if (!FileExists(fileName))
        return;
    TFileStream stream(fileName, TFileStream::fmOpenRead);
    if (stream.Size() > MaxIniFileSize)
        throw EGeminoError(FileErrors::UnableToOpen(fileName));
    QByteArray text(stream.Size(), Qt::Uninitialized);
    stream.ReadBuffer(text.data(), text.size());
    Parse(text);
}

// A lone CR ends a line as LF and CR LF do: files from old editors read line by line, and
// the empty line that CR LF leaves between its two bytes is skipped like any empty line.
void TIniFile::Parse(const QByteArray &text)
{
    QByteArrayView rest(text);
    if (rest.startsWith(Utf8Bom)) {
        FHasBom = true;
        rest = rest.sliced(Utf8Bom.size());
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == '\n' || rest[i] == '\r') {
            AddLine(Stripped(rest.sliced(start, i - start)));
            start = i + 1;
        }
    }
}

void TIniFile::AddLine(QByteArrayView line)
{
    if (line.isEmpty())
        return;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        FSections.push_back({line.sliced(1, line.size() - 2).toByteArray(), false, {}});
        return;
    }
    if (line.front() == ';') {
        if (FSections.empty())
            FSections.push_back({line.toByteArray(), true, {}});
        else
            FSections.back().Lines.push_back({{}, line.toByteArray(), true});
        return;
    }
    if (FSections.empty())
        return; // an entry before the first header belongs nowhere
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        FSections.back().Lines.push_back({{}, line.toByteArray(), false});
    else
        FSections.back().Lines.push_back({Stripped(line.first(eq)).toByteArray(),
                                          Stripped(line.sliced(eq + 1)).toByteArray(), false});
}

qsizetype TIniFile::IndexOfSection(QByteArrayView name) const
{
    for (size_t i = 0; i < FSections.size(); ++i) {
        if (!FSections[i].IsPreamble && SameName(FSections[i].Name, name))
            return qsizetype(i);
    }
    return -1;
}

const QByteArray *TIniFile::FindValue(const QString &section, const QString &key) const
{
    const qsizetype index = IndexOfSection(section.toUtf8());
    if (index < 0)
        return nullptr;
    const QByteArray wanted = key.toUtf8();
    for (const TIniLine &line : FSections[index].Lines) {
        if (!line.IsComment && SameName(line.Key, wanted))
            return &line.Value;
    }
    return nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const QByteArray *value = FindValue(section, key);
    return value ? DecodeValue(*value) : def;
}

qint32 TIniFile::ReadInteger(const QString &section, const QString &key, qint32 def) const
{
    const QByteArray *value = FindValue(section, key);
    qint32 result = 0;
    return (value && ParseInt32(*value, result)) ? result : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    const QByteArray *value = FindValue(section, key);
    if (!value || value->isEmpty())
        return def;
    return value->front() == '1';
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray name = OneLine(section);
    qsizetype index = IndexOfSection(name);
    if (index < 0) {
        FSections.push_back({name, false, {}});
        index = qsizetype(FSections.size()) - 1;
    }
    TIniSection &target = FSections[index];
    const QByteArray wantedKey = OneLine(key);
    for (TIniLine &line : target.Lines) {
        if (!line.IsComment && SameName(line.Key, wantedKey)) {
            line.Value = OneLine(value);
            return;
        }
    }
    target.Lines.push_back({wantedKey, OneLine(value), false});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TIniFile::Serialized() const
{
    QByteArray out;
    if (FHasBom)
        out.append(Utf8Bom);
    for (size_t i = 0; i < FSections.size(); ++i) {
        const TIniSection &section = FSections[i];
        if (section.IsPreamble)
            AppendLine(out, section.Name);
        else
            AppendLine(out, '[' + section.Name + ']');
        for (const TIniLine &line : section.Lines)
            AppendLine(out, line.IsComment ? line.Value : line.Key + '=' + line.Value);
        // The comment block before the first header runs straight into that header.
        if (!section.IsPreamble && i + 1 < FSections.size())
            out.append(LineEnd);
    }
    return out;
}

void TIniFile::UpdateFile()
{
    // The rewrite can be longer than what was read (CR LF for LF, "=" before a line without one):
    // a file the next start would refuse is never written.
    const QByteArray text = Serialized();
    if (text.size() > MaxIniFileSize)
        throw EGeminoError(QCoreApplication::translate("TIniFile", "Die Einstellungen wurden nicht gespeichert: "
                                                       "\"%1\" würde größer als 1 MiB")
                               .arg(FFileName));
    SaveWholeFile(FFileName, text);
}
