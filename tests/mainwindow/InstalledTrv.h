#pragma once

#include "core/Errorhandling.h"
#include "core/TNbFolders.h"
#include "mainwindow/TfrmMain.h"
#include "platform/registry/Registry.h"
#include "setup/TrvSetup.h"

#include <QAction>
#include <QDir>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// TRV as a user has it: the set-up step on a fresh folder, then the frame made on it, with the
// error boxes collected. Each test fills the current data itself (inbox() is a scratch folder
// for the generated provider files) and opens its windows from the frame's menu.
class InstalledTrv : public testing::Test
{
protected:
    // Call first in SetUp, under ASSERT_NO_FATAL_FAILURE.
    void startTrv(const QSize &size = QSize())
    {
        QDir().mkpath(program());
        QDir().mkpath(inbox());
        const TrvSetup::Report report = TrvSetup(registry, program(), userData()).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
        folders = std::make_unique<TNbFolders>(registry, userData());
        m_previousSink =
            SetErrorSink([this](const QString &, const QString &message) { m_boxes << message; });
        m_sinkSet = true;
        main = std::make_unique<TfrmMain>();
        main->FormCreate(*folders, program());
        ASSERT_NE(main->NimbdCurModule, nullptr);
        if (size.isValid())
            main->resize(size);
        main->show();
    }

    void TearDown() override
    {
        main.reset();
        if (m_sinkSet)
            SetErrorSink(m_previousSink);
    }

    QString program() const { return dir.filePath("program/"); }
    QString userData() const { return dir.filePath("xdg-data"); }
    QString inbox() const { return dir.filePath("inbox/"); }
    QAction *action(const char *name) { return main->findChild<QAction *>(name); }

    // The frame's open children of one window class, in the frame's order.
    template <typename Window> QList<Window *> windowsOf() const
    {
        QList<Window *> windows;
        for (TChildWindow *child : main->Children()) {
            if (auto *window = qobject_cast<Window *>(child))
                windows << window;
        }
        return windows;
    }

    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    std::unique_ptr<TNbFolders> folders;
    std::unique_ptr<TfrmMain> main;
    QStringList m_boxes;

private:
    ErrorSink m_previousSink;
    bool m_sinkSet = false;
};
