#pragma once

#include <QObject>

namespace FirstFrameGate {

// Emits opened() once; a new one replaces it on every hold().
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    void open()
    {
        if (isOpen)
            return;
        isOpen = true;
        emit opened();
    }
signals:
    void opened();
};

} // namespace FirstFrameGate
