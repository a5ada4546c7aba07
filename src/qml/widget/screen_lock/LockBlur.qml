import QtQuick
import Qt5Compat.GraphicalEffects

// The blur behind the app lock. Reached by its address only, while the lock is
// on, so the graphical effects (and the shader compiler they load) stay out of a
// start that never locks.
FastBlur {
    radius: 48
}
