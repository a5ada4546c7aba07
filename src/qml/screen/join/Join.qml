import QtQuick
import QtQml.Models
import Pexlo 1.0
import "../../widget"

// The join screen: the terms page, then the key creation. Only code moves the
// pager, and there is no way back from the key creation to the terms. A kept key
// that still waits for its citizen opens the key creation at once.
StatusBarSupportWidget {
    id: screen

    objectName: "joinScreen"
    decorationColor: AppTheme.dark ? AppTheme.backgroundColor : "#f5f5f5"
    safeArea: true

    LifecycleState {
        screenType: "Join"
        viewWidth: screen.width
        viewHeight: screen.height
    }

    Rectangle {
        anchors.fill: parent
        color: screen.decorationColor
    }

    function gotoCreateKey() {
        pager.currentIndex = 1
    }

    ListView {
        id: pager
        objectName: "joinPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        interactive: false
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 150
        highlightMoveVelocity: -1
        snapMode: ListView.SnapOneItem
        clip: true
        currentIndex: createKey.model.hasPending ? 1 : 0
        model: ObjectModel {
            JoinTermsAndConditionsWidget {
                width: pager.width
                height: pager.height
                onNext: screen.gotoCreateKey()
            }
            JoinCreateKeyWidget {
                id: createKey
                width: pager.width
                height: pager.height
            }
        }
    }
}
