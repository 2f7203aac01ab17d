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

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

void WriteResults(int count)
{
    TStatistRec rec{};
    QByteArray bytes;
    bytes.reserve(count * qsizetype(sizeof rec));
    for (int i = 0; i < count; ++i) {
        StoreStatistText(rec, TStatistField::Name, QStringLiteral("Spielerin %1").arg(i));
        StoreStatistText(rec, TStatistField::Date, QStringLiteral("17.12.2026"));
        StoreStatistText(rec, TStatistField::Time, QStringLiteral("%1:%2").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i % 59, 2, 10, QLatin1Char('0')));
        StoreStatistText(rec, TStatistField::Motive, PicSetName(i % 4));
        bytes.append(reinterpret_cast<const char *>(&rec), sizeof rec);
    }
    QDir().mkpath(QFileInfo(Bench->Game->Paths().StatistFile).absolutePath());
    QFile file(Bench->Game->Paths().StatistFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Shows the dialog and runs the event loop until its list has painted.
bool ShowUntilPainted(QDialog *dialog)
{
    TPaintCounter paints;
    auto *list = dialog->findChild<QTreeWidget *>();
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
        if (!painted || dialog->template findChild<QTreeWidget *>()->topLevelItemCount() != rows)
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
        auto *list = dialog->template findChild<QTreeWidget *>();
        if (!ShowUntilPainted(dialog.get()) || list->topLevelItemCount() != rows) {
            state.SkipWithError("the list did not open with every row");
            break;
        }
        TPaintCounter paints;
        paints.Watch(list->viewport());
        const auto firstNames = [list] {
            QStringList names;
            for (int i = 0; i < 100 && i < list->topLevelItemCount(); ++i)
                names << list->topLevelItem(i)->text(0);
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

void ClickColumn(QTreeWidget *list, int column)
{
    QHeaderView *header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

template <int Column>
void BM_Sort(benchmark::State &state)
{
    SortList<TForm_Statist>(state, [] { return new TForm_Statist(Bench->Game.get(), Bench->Game->Paths().StatistFile); },
                            [](QTreeWidget *list) { ClickColumn(list, Column); });
}

template <int Column>
void BM_Sort_Baseline(benchmark::State &state)
{
    SortList<TBaselineList>(state, [] { return new TBaselineList(Bench->Game->Paths().StatistFile, Bench->Baseline.get()); },
                            [](QTreeWidget *list) { list->sortItems(Column, Qt::AscendingOrder); });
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
    Figure(benchmark::RegisterBenchmark("list", BM_List))->Arg(1000)->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("list/baseline", BM_List_Baseline))->Arg(1000)->MinTime(0.2);
    Figure(benchmark::RegisterBenchmark("list", BM_List))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("list/baseline", BM_List_Baseline))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_time", BM_Sort<2>))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_time/baseline", BM_Sort_Baseline<2>))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_name", BM_Sort<0>))->Arg(100000)->Iterations(1);
    Figure(benchmark::RegisterBenchmark("sort_name/baseline", BM_Sort_Baseline<0>))->Arg(100000)->Iterations(1);
}

} // namespace

// The offscreen platform warns on every fixed-size dialog it shows; the figures need a quiet log.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    TBench bench;
    Bench = &bench;
    qputenv("XDG_CONFIG_HOME", bench.ConfigHome.path().toUtf8());
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool firstPressOnly = QCoreApplication::arguments().contains(QStringLiteral("--first-press"));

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
