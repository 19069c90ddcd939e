#pragma once

#include "core/widgets/TChildWindow.h"

#include <QStringList>

#include <functional>

namespace testsupport {

// A child window of any class and code that records what the main window asked of it in order
// ("Print", "Inzoomen", "MinuteTick", "SettingsChanged", "ApplyMapSettings(1)"), and draws for
// as long as a test keeps drawing set.
class FakeChildWindow : public TChildWindow
{
    Q_OBJECT

public:
    FakeChildWindow(TMainFrame &frame, ChildWindowClass windowClass, int code,
                    QWidget *parent = nullptr);

    ChildWindowClass WindowClass() const override { return m_class; }
    int PresentationType() const override { return m_code; }

    void Print() override;
    void ControlFilm(FilmCommand command) override;
    void MinuteTick() override;
    bool BusyDrawing() const override { return drawing; }
    void Activated() override;
    void SettingsChanged() override;
    void ApplyMapSettings(int mode) override;
    void ApplyFilmSpeed() override;
    void ApplyFont(const FontRecord &font) override;
    void ApplyTableSettings(const PresentationSets::ElementList &elements,
                            bool hasEntries) override;
    void UpdateCaption(int mode) override;
    void SetMinuteTickOn(bool on) override;
    void SetRadarLayer(bool on) override;

    // The word of a film command, as the handlers are named.
    static QString CommandWord(FilmCommand command);

    bool drawing = false;
    QStringList calls;
    // Called from the close event, before the window goes.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ChildWindowClass m_class;
    int m_code;
};

} // namespace testsupport
