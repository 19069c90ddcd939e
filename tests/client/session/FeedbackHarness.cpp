#include "tests/client/session/FeedbackHarness.h"

#include "client/session/SessionProgress.h"
#include "client/shell/ClientSettings.h"

namespace feedbacktest {

void RecordingView::SetStatus(const QString &text)
{
    if (text != status)
        statuses << text;
    status = text;
}

void RecordingView::SetFileName(const QString &text)
{
    if (text != fileName)
        fileNames << text;
    fileName = text;
    if (onFileName)
        onFileName(text);
}

void RecordingView::SetProgressAmount(const QString &text, bool visible)
{
    amount = text;
    amountVisible = visible;
}

void RecordingView::initpbar()
{
    segments.assign(SessionProgress::Segments, false);
}

void RecordingView::SetSegmentVisible(int index, bool visible)
{
    segments.at(static_cast<size_t>(index)) = visible;
}

void RecordingView::SetCaption(const QString &text, bool toolTip)
{
    captions << text;
    if (toolTip)
        toolTips << text;
}

void RecordingView::ShowPicture(Picture picture)
{
    static const char *const names[] = {"Picz", "Picuz", "PicDl", "PicUl"};
    pictures << QLatin1String(names[static_cast<int>(picture)]);
}

void RecordingView::SetTrayChoice(bool checked, bool enabled)
{
    trayChecked = checked;
    trayEnabled = enabled;
}

int RecordingView::VisibleSegments() const
{
    int count = 0;
    while (count < static_cast<int>(segments.size()) && segments[static_cast<size_t>(count)])
        ++count;
    for (size_t i = static_cast<size_t>(count); i < segments.size(); ++i) {
        if (segments[i])
            return -1;
    }
    return count;
}

testing::AssertionResult inOrder(const QStringList &lines, const QStringList &wanted)
{
    qsizetype at = 0;
    for (const QString &line : wanted) {
        while (at < lines.size() && lines[at] != line)
            ++at;
        if (at == lines.size()) {
            return testing::AssertionFailure()
                   << "missing, or out of order: \"" << line.toStdString() << "\" in\n  "
                   << lines.join("\n  ").toStdString();
        }
        ++at;
    }
    return testing::AssertionSuccess();
}

void ScriptedQuestion::Ask(ClientSettings &settings)
{
    const Answer answer = static_cast<size_t>(asked) < answers.size()
                              ? answers[static_cast<size_t>(asked)]
                              : Answer{true, false};
    ++asked;
    if (answer.hangUp)
        settings.RasAutoDisconnect = *answer.hangUp;
    settings.RasNoCheckDisconnect = answer.dontAskAgain;
}

} // namespace feedbacktest
