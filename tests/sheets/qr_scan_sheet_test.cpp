#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/window_objects.h"
#include "common/task_helpers.h"
#include "sheet_window_fixture.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/qr/qr_camera.h"

using namespace sheets_test;

namespace {

// The camera scanner's sheet comes from the scanner library, loaded when it is
// first asked for; without a camera (as here) it opens all the same, and its
// cancel button closes it without a result.
TEST(QrScanSheet, OpensFromTheScannerLibraryAndCancelClosesItWithoutAResult)
{
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    const QUrl view = QrCamera::view();
    ASSERT_FALSE(view.isEmpty()) << "not loaded: " << QrCamera::libraryPath().toStdString();
    SheetWindow window;

    auto result = window_objects::overlay().showBottomSheet(view);
    QQuickItem* page = window.find(QStringLiteral("qrScanView"));
    ASSERT_TRUE(page);
    EXPECT_GT(page->height(), 0);
    QQuickItem* cancel = window.find(QStringLiteral("qrScanCancel"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->property("text").toString(), QStringLiteral("Cancel"));
    window.click(cancel);
    EXPECT_TRUE(runTask(std::move(result)).isNull());
    window.waitClosed();
}

} // namespace
