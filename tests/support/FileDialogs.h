#pragma once

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

// Types the name into Qt's own file dialog and presses its accept button, as a user does.
inline void typeFileName(QFileDialog *files, const QString &path)
{
    auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = files->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(buttons, nullptr);
    name->setText(path);
    QAbstractButton *accept = buttons->button(QDialogButtonBox::Open)
                                  ? buttons->button(QDialogButtonBox::Open)
                                  : buttons->button(QDialogButtonBox::Save);
    ASSERT_NE(accept, nullptr);
    QTest::mouseClick(accept, Qt::LeftButton);
}

} // namespace testsupport
