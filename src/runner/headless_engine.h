#pragma once

#include <QThread>

// The headless engine: its own thread and event loop, running the application's
// `background` entry point.
class HeadlessEngine : public QThread {
    Q_OBJECT
public:
    explicit HeadlessEngine(QObject* parent = nullptr);
    ~HeadlessEngine() override;

protected:
    void run() override;
};
