// In-process figures on the real main window and the real results list, run offscreen, each beside
// the same work done by the bare baseline window (bench/baseline): "Neu" to the painted new board,
// a press on a covered card to its painted face, opening the results list on files of 1,000
// and 100,000 records (the best time of each picture set marked as the file is read), and sorting
// the 100,000 rows by time and by name; and, without a counterpart in the fixed-size baseline, a
// resize of the window to its painted board at the new size. Every figure is the time up to the painted frame: the handler, then the
// pending update requests, whose paint ends in the window's backing store.
#include "baseline_window.h"
#include "gemino_application.h"
#include "card_button.h"
#include "statist_rec.h"
#include "unit_geminogame.h"
#include "unit_statist.h"
#include "app_paths.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QAbstractItemView>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Counts the paint events that reach the watched widgets.
class TPaintCounter : public QObject
{
public:
    int Count = 0;
    void Watch(QWidget *widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

struct TBench
{
    QTemporaryDir ConfigHome;
    std::unique_ptr<TForm_Gemino> Game;
    std::unique_ptr<TBaselineWindow> Baseline;
    TPaintCounter GamePaints;
    TPaintCounter BaselinePaints;
};
TBench *Bench = nullptr;

void ProcessPendingPaints()
{
    QCoreApplication::sendPostedEvents();
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void Painted(benchmark::State &state, const TPaintCounter &counter, int before, int want)
{
    if (counter.Count - before < want)
        state.SkipWithError("the frame was not painted");
}

void BM_New(benchmark::State &state)
{
    TForm_Gemino *w = Bench->Game.get();
    for (auto _ : state) {
        const int before = Bench->GamePaints.Count;
        const auto start = Clock::now();
        w->TB_NewClick();
        ProcessPendingPaints();
        state.SetIterationTime(Seconds(start));
        Painted(state, Bench->GamePaints, before, MemCount);
    }
}

void BM_New_Baseline(benchmark::State &state)
{
    for (auto _ : state) {
        const int before = Bench->BaselinePaints.Count;
        const auto start = Clock::now();
        Bench->Baseline->Deal();
        ProcessPendingPaints();
        state.SetIterationTime(Seconds(start));
        Painted(state, Bench->BaselinePaints, before, 20);
    }
}

// Presses the covered cards one after the other; once all are open a new deal (not timed)
// covers them again.
void BM_Press(benchmark::State &state)
{
    TForm_Gemino *w = Bench->Game.get();
    w->TB_NewClick();
    ProcessPendingPaints();
    int next = 1;
    for (auto _ : state) {
        if (next > MemCount) {
            w->TB_NewClick();
            ProcessPendingPaints();
            next = 1;
        }
        const int card = next++;
        const int before = Bench->GamePaints.Count;
        const auto start = Clock::now();
        w->MemImageMouseDown(card);
        ProcessPendingPaints();
        state.SetIterationTime(Seconds(start));
        Painted(state, Bench->GamePaints, before, 1);
    }
    w->TB_NewClick();
    ProcessPendingPaints();
}

// The same press by the keyboard: Space on a covered card, through the card's key handling. Each
// round lets go of the key and deals anew untimed, so the next Space again meets a covered card.
void BM_KeyPress(benchmark::State &state)
{
    TForm_Gemino *w = Bench->Game.get();
    w->TB_NewClick();
    ProcessPendingPaints();
    int next = 0;
    for (auto _ : state) {
        TCardButton *card = w->MemImageAt(next++ % MemCount + 1);
        const int before = Bench->GamePaints.Count;
        const auto start = Clock::now();
        QTest::keyPress(card, Qt::Key_Space);
        ProcessPendingPaints();
        state.SetIterationTime(Seconds(start));
        Painted(state, Bench->GamePaints, before, 1);
        QTest::keyRelease(card, Qt::Key_Space);
        w->TB_NewClick();
        ProcessPendingPaints();
    }
}

void BM_Press_Baseline(benchmark::State &state)
{
    int next = 1;
    for (auto _ : state) {
        const int before = Bench->BaselinePaints.Count;
        const auto start = Clock::now();
        Bench->Baseline->Show(next);
        ProcessPendingPaints();
        state.SetIterationTime(Seconds(start));
        Painted(state, Bench->BaselinePaints, before, 1);
        next = next % 20 + 1;
    }
    Bench->Baseline->Deal();
    ProcessPendingPaints();
}

// A file of `count` results, each with a name of its own up to 100,000 results; a longer file has
// the names of 1,000 players, as a long-played game would, and its dates run over a year.
void WriteResults(int count, QString fileName = {})
{
    static int written = -1;
    if (fileName.isEmpty() && written == count)
        return;
    TStatistRec rec{};
    QByteArray bytes(count * qsizetype(sizeof rec), Qt::Uninitialized);
    const int names = count > 100000 ? 1000 : count;
    const QDate first(2026, 1, 1);
    for (int i = 0; i < count; ++i) {
        StoreStatistText(rec, TStatistField::Name, QStringLiteral("Spielerin %1").arg(i % names));
        StoreStatistText(rec, TStatistField::Date,
                         count > 100000 ? first.addDays(i % 365).toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("17.12.2026"));
        StoreStatistText(rec, TStatistField::Time, QStringLiteral("%1:%2").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i % 59, 2, 10, QLatin1Char('0')));
        StoreStatistText(rec, TStatistField::Motive, PicSetName(i % 4));
        std::memcpy(bytes.data() + i * qsizetype(sizeof rec), &rec, sizeof rec);
    }
    if (fileName.isEmpty())
        fileName = Bench->Game->Paths().StatistFile;
    else
        written = -1;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && fileName == Bench->Game->Paths().StatistFile)
        written = count;
}

// Shows the dialog and runs the event loop until its list has painted.
bool ShowUntilPainted(QDialog *dialog)
{
    TPaintCounter paints;
    auto *list = dialog->findChild<QAbstractItemView *>();
    if (!list)
        return false;
    paints.Watch(list->viewport());
    dialog->show();
    for (int round = 0; round < 1000 && paints.Count == 0; ++round)
        QCoreApplication::processEvents();
    return paints.Count > 0;
}

template <typename TList, typename Make>
void OpenList(benchmark::State &state, Make make)
{
    const int rows = int(state.range(0));
    WriteResults(rows);
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<TList> dialog(make());
        const bool painted = ShowUntilPainted(dialog.get());
        state.SetIterationTime(Seconds(start));
        if (!painted || dialog->template findChild<QAbstractItemView *>()->model()->rowCount() != rows)
            state.SkipWithError("the list did not open with every row");
        dialog.reset();
        QCoreApplication::processEvents();
    }
}

void BM_List(benchmark::State &state)
{
    OpenList<TForm_Statist>(state, [] { return new TForm_Statist(Bench->Game.get(), Bench->Game->Paths().StatistFile); });
}

void BM_List_Baseline(benchmark::State &state)
{
    OpenList<TBaselineList>(state, [] { return new TBaselineList(Bench->Game->Paths().StatistFile, Bench->Baseline.get()); });
}

// Opens the list on the file (not timed), then times sorting it by a column up to the painted
// frame: on the game's list a click on the column's title, as a player makes it; the bare list
// has no sorting of its own, so it is sorted by its text directly.
template <typename TList, typename Make, typename Sort>
void SortList(benchmark::State &state, Make make, Sort sort)
{
    const int rows = int(state.range(0));
    WriteResults(rows);
    for (auto _ : state) {
        std::unique_ptr<TList> dialog(make());
        auto *list = dialog->template findChild<QAbstractItemView *>();
        if (!ShowUntilPainted(dialog.get()) || list->model()->rowCount() != rows) {
            state.SkipWithError("the list did not open with every row");
            break;
        }
        TPaintCounter paints;
        paints.Watch(list->viewport());
        const auto firstNames = [list] {
            QStringList names;
            for (int i = 0; i < 100 && i < list->model()->rowCount(); ++i)
                names << list->model()->index(i, 0).data().toString();
            return names;
        };
        const QStringList before = firstNames();
        const auto start = Clock::now();
        sort(list);
        for (int round = 0; round < 1000 && paints.Count == 0; ++round)
            QCoreApplication::processEvents();
        state.SetIterationTime(Seconds(start));
        if (paints.Count == 0 || firstNames() == before)
            state.SkipWithError("the list was not sorted and painted");
        dialog.reset();
        QCoreApplication::processEvents();
    }
}

void ClickColumn(QAbstractItemView *list, int column)
{
    QHeaderView *header = static_cast<QTableView *>(list)->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

template <int Column>
void BM_Sort(benchmark::State &state)
{
    SortList<TForm_Statist>(state, [] { return new TForm_Statist(Bench->Game.get(), Bench->Game->Paths().StatistFile); },
                            [](QAbstractItemView *list) { ClickColumn(list, Column); });
}

template <int Column>
void BM_Sort_Baseline(benchmark::State &state)
{
    SortList<TBaselineList>(state, [] { return new TBaselineList(Bench->Game->Paths().StatistFile, Bench->Baseline.get()); },
                            [](QAbstractItemView *list) { static_cast<QTreeWidget *>(list)->sortItems(Column, Qt::AscendingOrder); });
}

// The reference for the long list: a plain read of the whole file into memory, nothing else.
void BM_ReadFile(benchmark::State &state)
{
    WriteResults(int(state.range(0)));
    for (auto _ : state) {
        const auto start = Clock::now();
        QFile file(Bench->Game->Paths().StatistFile);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        state.SetIterationTime(Seconds(start));
        if (bytes.size() != state.range(0) * 50)
            state.SkipWithError("the file was not read whole");
    }
}

// Sorts the long list by a column; the reference is the plain read of the file.
template <int Column>
void BM_SortLong(benchmark::State &state)
{
    SortList<TForm_Statist>(state, [] { return new TForm_Statist(Bench->Game.get(), Bench->Game->Paths().StatistFile); },
                            [](QAbstractItemView *list) { ClickColumn(list, Column); });
}

// Resizes the window, a pixel wider and taller each time as a dragged corner does, each to its
// painted board at that size: the layout, the card back brought to the new card size (a size
// not seen before), and the paint.
void BM_Resize(benchmark::State &state)
{
    TForm_Gemino *w = Bench->Game.get();
    int next = 0;
    for (auto _ : state) {
        const int step = next++ % 600;
        const QSize size(900 + step, 765 + step);
        const int before = Bench->GamePaints.Count;
        const auto start = Clock::now();
        w->resize(size);
        QCoreApplication::processEvents();
        ProcessPendingPaints();
        state.SetIterationTime(Seconds(start));
        if (w->size() != size || w->MemImageAt(20)->width() != qRound(200 * std::min(size.width() / 1012.0, size.height() / 860.0)))
            state.SkipWithError("the board was not laid out at the new size");
        Painted(state, Bench->GamePaints, before, MemCount);
    }
    w->resize(1012, 860);
    QCoreApplication::processEvents();
}

double Min(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

benchmark::internal::Benchmark *Figure(benchmark::internal::Benchmark *b)
{
    return b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max);
}

void RegisterFigures()
{
    Figure(benchmark::RegisterBenchmark("new", BM_New))->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("new/baseline", BM_New_Baseline))->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("press", BM_Press))->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("press/baseline", BM_Press_Baseline))->MinTime(0.2);
    // The bare window has no keyboard play: its mouse press is the reference for Space too.
    Figure(benchmark::RegisterBenchmark("keypress", BM_KeyPress))->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("keypress/baseline", BM_Press_Baseline))->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("resize", BM_Resize))->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("list", BM_List))->Arg(10)->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("list/baseline", BM_List_Baseline))->Arg(10)->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("list", BM_List))->Arg(1000)->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("list/baseline", BM_List_Baseline))->Arg(1000)->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("list", BM_List))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("list/baseline", BM_List_Baseline))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_time", BM_Sort<2>))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_time/baseline", BM_Sort_Baseline<2>))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_name", BM_Sort<0>))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_name/baseline", BM_Sort_Baseline<0>))->Arg(100000)->Iterations(1);
    // A million results, the most the list shows, beside a plain read of the file.
    Figure(benchmark::RegisterBenchmark("read", BM_ReadFile))->Arg(1000000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("list", BM_List))->Arg(1000000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_name", BM_SortLong<0>))->Arg(1000000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_date", BM_SortLong<1>))->Arg(1000000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_time", BM_SortLong<2>))->Arg(1000000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_motive", BM_SortLong<3>))->Arg(1000000)->Iterations(1);
}

} // namespace

// The offscreen platform warns on every fixed-size dialog it shows; the figures need a quiet log.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// The process's peak resident memory so far (VmHWM), KiB.
long PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// --list-peak FILE: the game's window, then its results list opened on FILE and painted, then sorted
// by "Zeit" and painted; prints the rows, the peak memory before the list and with it, sorted (KiB),
// the time to the painted list (ms), and the peak memory once it was painted, before the sort (KiB).
int ListPeak(const QString &fileName)
{
    const long before = PeakKiB();
    const auto start = Clock::now();
    std::unique_ptr<TForm_Statist> dialog(new TForm_Statist(Bench->Game.get(), fileName));
    const bool painted = ShowUntilPainted(dialog.get());
    const double ms = Seconds(start) * 1e3;
    auto *list = dialog->findChild<QAbstractItemView *>();
    const long opened = PeakKiB();
    ClickColumn(list, 2);
    QCoreApplication::processEvents();
    std::printf("%d %ld %ld %.2f %ld\n", painted ? list->model()->rowCount() : -1, before, PeakKiB(), ms, opened);
    return painted ? 0 : 1;
}

// Catches the first paint of a results list's rows anywhere in the program, takes the time and the
// peak memory then, and closes the list.
class TListPaintWatch : public QObject
{
public:
    Clock::time_point Start;
    double Ms = -1;
    long PeakAtPaint = -1;
    int Rows = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Paint || Ms >= 0 || !widget || !widget->parentWidget())
            return false;
        auto *list = qobject_cast<QTableView *>(widget->parentWidget());
        auto *dialog = list ? qobject_cast<TForm_Statist *>(list->window()) : nullptr;
        if (!dialog || widget != list->viewport())
            return false;
        // The rows are painted once this event is through; the time is taken after it.
        qApp->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this, list, dialog] {
                Ms = Seconds(Start) * 1e3;
                PeakAtPaint = PeakKiB();
                Rows = list->model()->rowCount();
                dialog->reject();
            },
            Qt::QueuedConnection);
        return false;
    }
};

// --open-by-key FILE: the game's window with FILE as its results file, then Ctrl+H on it as a
// player presses it, up to the list's first painted rows; prints the rows, the time (ms) and the
// peak memory then (KiB). With --x11 on the X server in DISPLAY, window manager or not.
int OpenByKey(const QString &fileName)
{
    TForm_Gemino *game = Bench->Game.get();
    const QString results = game->Paths().StatistFile;
    QDir().mkpath(QFileInfo(results).absolutePath());
    QFile::remove(results);
    if (!QFile::link(QFileInfo(fileName).absoluteFilePath(), results))
        return 1;
    game->show();
    game->activateWindow();
    if (!QTest::qWaitForWindowActive(game))
        return 1;
    // Whatever the window still has to do after its first frame is done before the clock starts.
    QTest::qWait(300);
    TListPaintWatch watch;
    qApp->installEventFilter(&watch);
    watch.Start = Clock::now();
    QTest::keyClick(game, Qt::Key_H, Qt::ControlModifier);
    qApp->removeEventFilter(&watch);
    QFile::remove(results);
    std::printf("%d %.2f %ld\n", watch.Rows, watch.Ms, watch.PeakAtPaint);
    return watch.Ms >= 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    bool x11 = false;
    for (int i = 1; i < argc; ++i)
        x11 = x11 || std::strcmp(argv[i], "--x11") == 0;
    qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "offscreen");
    qInstallMessageHandler(QuietMessages);
    TBench bench;
    Bench = &bench;
    qputenv("XDG_CONFIG_HOME", bench.ConfigHome.path().toUtf8());
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool firstPressOnly = args.contains(QStringLiteral("--first-press"));
    // --write-results N FILE: writes the benchmark's file of N results (for --list-peak) and ends.
    if (args.size() == 4 && args[1] == QLatin1String("--write-results")) {
        bench.Game = std::make_unique<TForm_Gemino>(TAppPaths::ForThisRun());
        WriteResults(args[2].toInt(), args[3]);
        bench.Game.reset();
        return 0;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--open-by-key")) {
        bench.Game = std::make_unique<TForm_Gemino>(TAppPaths::ForThisRun());
        const int result = OpenByKey(args[2]);
        bench.Game.reset();
        return result;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--list-peak")) {
        bench.Game = std::make_unique<TForm_Gemino>(TAppPaths::ForThisRun());
        bench.Game->show();
        QTest::qWaitForWindowExposed(bench.Game.get());
        const int result = ListPeak(args[2]);
        bench.Game.reset();
        return result;
    }

    bench.Game = std::make_unique<TForm_Gemino>(TAppPaths::ForThisRun());
    bench.Game->show();
    bench.Baseline = std::make_unique<TBaselineWindow>();
    bench.Baseline->show();
    if (!QTest::qWaitForWindowExposed(bench.Game.get()) || !QTest::qWaitForWindowExposed(bench.Baseline.get())) {
        bench.Baseline.reset();
        bench.Game.reset();
        return 1;
    }
    for (int I = 1; I <= MemCount; ++I)
        bench.GamePaints.Watch(bench.Game->MemImageAt(I));
    for (int i = 1; i <= 20; ++i)
        bench.BaselinePaints.Watch(bench.Baseline->Card(i));
    // The run's first press also decodes its face; that happens once per run, so it is timed once
    // here (beside the baseline's first, cold press) and left out of the press figure. With
    // --first-press that is all a run does. As for a player, who presses a moment after the window
    // appeared, the sound thread has tried its connection in the background by then.
    QTest::qWait(400);
    auto start = Clock::now();
    bench.Game->MemImageMouseDown(1);
    ProcessPendingPaints();
    const double gameFirst = Seconds(start) * 1e3;
    start = Clock::now();
    bench.Baseline->Show(1);
    ProcessPendingPaints();
    const double baselineFirst = Seconds(start) * 1e3;
    if (firstPressOnly) {
        std::printf("%.3f %.3f\n", gameFirst, baselineFirst);
    } else {
        RegisterFigures();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // The windows go before the application object.
    bench.Baseline.reset();
    bench.Game.reset();
    return 0;
}
