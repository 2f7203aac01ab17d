// A main window on a known deal, with settings and results in a temporary configuration
// directory and every requested sound cue recorded.
#pragma once

#include "card_board.h"
#include "card_button.h"
#include "playsound.h"
#include "sound_backend.h"
#include "sound_thread.h"
#include "test_support.h"
#include "unit_geminogame.h"

#include "modal_answer.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <functional>
#include <memory>

// Notes the name of every cue file that reaches the audio back-end, and hands it on to the real
// back-end when there is one.
class TCueRecorder : public TSoundBackEnd
{
public:
    explicit TCueRecorder(QStringList *cues, std::unique_ptr<TSoundBackEnd> next = nullptr)
        : FCues(cues), FNext(std::move(next))
    {
    }
    void Play(const QString &file) override
    {
        *FCues << QFileInfo(file).fileName();
        if (FNext)
            FNext->Play(file);
    }
    void Prepare() override
    {
        if (FNext)
            FNext->Prepare();
    }

private:
    QStringList *FCues;
    std::unique_ptr<TSoundBackEnd> FNext;
};

class TGameFixture
{
public:
    TGameFixture() : FConfigHomeBefore(qgetenv("XDG_CONFIG_HOME")), FHadConfigHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        // Also for what reads the configuration directory itself (the game's own process).
        qputenv("XDG_CONFIG_HOME", ConfigHome.path().toUtf8());
    }
    ~TGameFixture()
    {
        Window.reset();
        // The next test, and the children it starts, see the environment the suite had.
        if (FHadConfigHome)
            qputenv("XDG_CONFIG_HOME", FConfigHomeBefore);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString ConfigDir() const { return ConfigHome.path() + QStringLiteral("/Gemino Game/"); }
    QString IniPath() const { return ConfigDir() + QStringLiteral("geminogame.ini"); }
    QString StatistPath() const { return ConfigDir() + QStringLiteral("statistic.dat"); }
    // The run's paths: the cue files beside the test (or in CueDir), the two files in the
    // temporary directory.
    TAppPaths Paths() const
    {
        const QString cues = CueDir.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : CueDir;
        return TAppPaths{cues, IniPath(), StatistPath()};
    }
    QString CueDir; // with a trailing '/'; empty: beside the test
    // Every file in the configuration directory, hidden ones too: a save leaves nothing beside it.
    QStringList ConfigFiles() const
    {
        return QDir(ConfigDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    void WriteIni(const QByteArray &content)
    {
        QDir().mkpath(ConfigDir());
        QFile f(IniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    TForm_Gemino *Create()
    {
        Window = std::make_unique<TForm_Gemino>(Paths(), std::make_unique<TRandomGenerator>(1234));
        Window->SoundComponent()->SetBackEnd(std::make_unique<TCueRecorder>(&Cues));
        QObject::connect(&Window->Session(), &TGameSession::finished,
                         [this](const TStatistRec &record) { Records << record; });
        return Window.get();
    }

    // The other card that carries the same picture as card I.
    int PartnerOf(int I) const
    {
        for (int J = 1; J <= MemCount; ++J) {
            if (J != I && Window->Board().MemRec(J).Number == Window->Board().MemRec(I).Number)
                return J;
        }
        return 0;
    }
    // A card whose picture differs from card I's.
    int StrangerOf(int I) const
    {
        for (int J = 1; J <= MemCount; ++J) {
            if (Window->Board().MemRec(J).Number != Window->Board().MemRec(I).Number)
                return J;
        }
        return 0;
    }

    void Press(int I, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Window->MemImageAt(I), button, {}, QPoint(100, 100));
    }
    void Release(int I, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Window->MemImageAt(I), button, {}, QPoint(100, 100));
    }
    void Turn(int I)
    {
        Press(I);
        Release(I);
    }
    // Finds every pair, card by card, as a player who knows the layout would.
    void FindAllPairs()
    {
        for (int I = 1; I <= MemCount; ++I) {
            if (Window->Board().MemRec(I).State == TMemState::Found)
                continue;
            Turn(I);
            Turn(PartnerOf(I));
        }
    }

    // Chooses a picture set in the setup dialog and confirms it, as a player does ("Neu" follows).
    void ChoosePicSet(int picSet)
    {
        TModalAnswer answer([picSet](QWidget *dlg) {
            dlg->findChild<QComboBox *>(QStringLiteral("ComboBox_PicSet"))->setCurrentIndex(picSet);
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Button_OK")), Qt::LeftButton);
        });
        Window->TB_SetupClick();
        QVERIFY(answer.Answered());
    }

    QTemporaryDir ConfigHome;
    std::unique_ptr<TForm_Gemino> Window;
    QStringList Cues;
    QList<TStatistRec> Records; // every finished game's record, as the result dialog got it

private:
    QByteArray FConfigHomeBefore;
    bool FHadConfigHome;
};

// What "Ende" writes for these settings, for comparing with what another way of ending wrote;
// after what play does first, when given (a player picking a picture set, say).
inline QByteArray IniWrittenByEnde(const QByteArray &ini, const std::function<void(TGameFixture &)> &play = {})
{
    TGameFixture f;
    f.WriteIni(ini);
    TForm_Gemino *w = f.Create();
    w->show();
    if (play)
        play(f);
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("TB_Close")), Qt::LeftButton);
    f.Window.reset();
    return ReadAll(f.IniPath());
}
