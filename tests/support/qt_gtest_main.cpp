#include "app/modProxy.h"
#include "browser/EngineProxyStore.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the browser engine needs it
    QApplication app(argc, argv);
    // As the program does at start-up: every switch routes the engine too.
    modProxy::SetEngineStoreMaker([] { return std::make_unique<veltrane::EngineProxyStore>(); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
