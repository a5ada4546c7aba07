import QtQuick
import Pexlo 1.0
import "../../widget"

// Components of this file are made elsewhere (by a Loader, a StackView, a list
// header or a control's own delegate), which Qt 6.4 cannot do for a component bound
// to the file (pragma ComponentBehavior: Bound). So its components read the ids of
// this file unbound, and the lint cannot tell that they are its own (the lines
// between "qmllint disable unqualified" and "enable").

// The wallet's home ("/wallet_main"): the tabs and, in the WALLET tab, the
// wallet list; in landscape the selected keystore's coin (or the guide) beside
// it. Logic: WalletMainState.
StatusBarSupportWidget {
    id: screen
    objectName: "walletMain"

    decorationColor: AppTheme.backgroundColor
    safeArea: true
    focus: true

    readonly property bool landscape: lifecycle.landscape
    property alias mainState: walletState

    LifecycleState {
        id: lifecycle
        screenType: "WalletMain"
        viewWidth: screen.width
        viewHeight: screen.height
        onResumed: walletState.resume()
    }

    WalletMainState {
        id: walletState
        landscape: lifecycle.landscape
        onExitRequested: Qt.quit()
        // Portrait: the keystore's coin opens as a page of its own.
        onDetailRequested: (pubHash, currencyId) => {
            try {
                Navigator.push("/wallet_detail", { pubHash: pubHash, currencyId: currencyId })
            } catch (error) {
                console.warn("no wallet detail page: " + error)
            }
        }
    }

    Keys.onBackPressed: (event) => { event.accepted = true; walletState.backPressed() }

    // The tabs in their order; EXCHANGE and SHOPPING only in debug mode.
    readonly property var tabs: [
        { value: WalletMainState.WALLET, label: "tab_wallet", icon: "account_balance_wallet", shown: true },
        { value: WalletMainState.EXCHANGE, label: "tab_exchange", icon: "currency_exchange", shown: walletState.debugTabsShown },
        { value: WalletMainState.SHOPPING, label: "tab_shopping", icon: "forum", shown: walletState.debugTabsShown },
        { value: WalletMainState.NOTICE, label: "tab_notice", icon: "category", shown: true }
    ]

    component TabElement: Item {
        id: tab
        property var info
        property WalletMainState owner
        readonly property bool selected: owner !== null && owner.currentTab === info.value
        objectName: "walletTab_" + info.label

        Column {
            anchors.centerIn: parent
            spacing: 2
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.info.icon
                textFormat: Text.PlainText
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                color: tab.selected ? AppTheme.primaryColor : AppTheme.textTheme.caption.color
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTrId(tab.info.label)
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.textTheme.caption.size
                font.bold: tab.selected
                color: tab.selected ? AppTheme.primaryColor : AppTheme.textTheme.caption.color
            }
        }
        InkWell {
            anchors.fill: parent
            onTapped: tab.owner.setTab(tab.info.value)
        }
    }

    readonly property var shownTabs: tabs.filter(t => t.shown)

    // Portrait: the content with a translucent tab bar over its lower edge.
    Item {
        anchors.fill: parent
        visible: !screen.landscape

        Loader {
            anchors.fill: parent
            active: !screen.landscape
            sourceComponent: listComponent
            onLoaded: item.bottomInset = 64
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 64
            color: AppTheme.dark ? Qt.rgba(0.12, 0.12, 0.12, 0.92) : Qt.rgba(1, 1, 1, 0.92)
            Rectangle { width: parent.width; height: 1; color: AppTheme.dividerColor }
            Row {
                anchors.fill: parent
                Repeater {
                    model: screen.shownTabs
                    // qmllint disable unqualified
                    delegate: TabElement {
                        required property var modelData
                        info: modelData
                        owner: walletState
                        width: screen.width / screen.shownTabs.length
                        height: 64
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }

    // Landscape: a rail of tabs, a divider, the list and the detail pane.
    Row {
        anchors.fill: parent
        visible: screen.landscape

        Column {
            width: 64
            height: parent.height
            Repeater {
                model: screen.shownTabs
                // qmllint disable unqualified
                delegate: TabElement {
                    required property var modelData
                    info: modelData
                    owner: walletState
                    width: 64
                    height: screen.height / screen.shownTabs.length
                }
                // qmllint enable unqualified
            }
        }
        Rectangle { width: 1; height: parent.height; color: AppTheme.dividerColor }
        Loader {
            width: (parent.width - 66) / 2
            height: parent.height
            active: screen.landscape
            sourceComponent: listComponent
            onLoaded: item.bottomInset = 0
        }
        Rectangle { width: 1; height: parent.height; color: AppTheme.dividerColor }
        Item {
            id: pane
            objectName: "walletDetailPane"
            width: (parent.width - 66) / 2
            height: parent.height
            clip: true
            // The detail of the selected keystore's coin, made afresh for every
            // selection; the guide while nothing is selected (or no detail view
            // is installed).
            Loader {
                id: detailPane
                anchors.fill: parent
                readonly property string key: walletState.hasSelection
                                              ? walletState.selectedCurrencyId + "-" + walletState.selectedPubHash : ""
                onKeyChanged: load()
                Component.onCompleted: load()
                function load() {
                    if (key === "")
                        setSource("")
                    else
                        setSource("qrc:/qml/screen/wallet_detail/WalletDetailView.qml",
                                  { pubHash: walletState.selectedPubHash, currencyId: walletState.selectedCurrencyId })
                }
            }
            WalletNonSelectedView {
                anchors.fill: parent
                visible: detailPane.status !== Loader.Ready
            }
        }
    }

    // qmllint disable unqualified
    Component {
        id: listComponent
        WalletListView {
            mainState: walletState
        }
    }
    // qmllint enable unqualified
}
