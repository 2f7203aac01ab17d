// Fuzz target for the INI accessor of the settings file. For any file contents:
//  1. reading never crashes, and a save of what was read followed by a second read gives the same
//     four settings and the same normalised text (the rewrite is a fixed point);
//  2. the game's save at exit (the four writes, then one atomic rewrite) reads back as written,
//     with a player name taken from the input: a name can never add lines to the file, and no
//     lone CR or LF gets into it.
#include "fuzz_support.h"
#include "ini_file.h"
#include "settings_store.h"

#include <cstdint>
#include <cstring>

namespace {

// What a read returns after a name was written: line breaks turned into spaces, then the bytes
// 0x00..0x20 at both ends stripped as every value is.
QString AsReadBack(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    qsizetype first = 0, last = bytes.size();
    while (first < last && quint8(bytes[first]) <= 0x20)
        ++first;
    while (last > first && quint8(bytes[last - 1]) <= 0x20)
        --last;
    return QString::fromUtf8(bytes.sliced(first, last - first));
}

// Settings to save, drawn from the input's last bytes so the fuzzer steers them too.
TSettings SettingsFrom(const uint8_t *data, size_t size)
{
    TSettings s{0, 1, true, QString()};
    if (size >= 9) {
        std::memcpy(&s.PicSet, data + size - 9, 4);
        std::memcpy(&s.DeckPage, data + size - 5, 4);
        s.SoundOn = data[size - 1] & 1;
    }
    const size_t nameLen = std::min<size_t>(size, 40);
    s.LastPlayerName = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(nameLen));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The accessor opens the file by name; Serialized() is exactly what its atomic save writes,
    // so the write side is exercised without a rename per input.
    static TMemFile file;
    file.Fill(data, size);

    // 1. read, write, read again
    const TIniFile first(file.Path());
    const TSettings read = ReadSettings(first);
    const QByteArray normalised = first.Serialized();
    file.Fill(normalised.constData(), size_t(normalised.size()));
    TIniFile second(file.Path());
    FUZZ_CHECK(ReadSettings(second) == read);
    FUZZ_CHECK(second.Serialized() == normalised);

    // 2. the save at exit (on what was just read) reads back as written
    const TSettings saved = SettingsFrom(data, size);
    WriteSettings(second, saved);
    const QByteArray written = second.Serialized();
    file.Fill(written.constData(), size_t(written.size()));
    const TIniFile reread(file.Path());
    TSettings expected = saved;
    expected.LastPlayerName = AsReadBack(saved.LastPlayerName);
    FUZZ_CHECK(ReadSettings(reread) == expected);
    // Every line of the file ends in CR LF, and reading finds exactly the lines that were written
    // (the name is written unchanged, so blanks at its ends may differ from the reread text).
    const qsizetype lines = written.count("\r\n");
    FUZZ_CHECK(written.count('\r') == lines && written.count('\n') == lines);
    FUZZ_CHECK(reread.Serialized().count("\r\n") == lines);
    return 0;
}
