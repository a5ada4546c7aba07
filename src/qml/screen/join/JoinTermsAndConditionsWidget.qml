pragma ComponentBehavior: Bound
import QtQuick
import Pexlo 1.0
import "../../widget"

// The terms page: agree to all, the three documents with their view links, and
// "next", enabled while all three are agreed to.
Item {
    id: page

    signal next()

    JoinTermsModel {
        id: terms
    }

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        JoinHeader {
            width: parent.width
            titleKey: "join_terms_title"
            step: 1
        }

        Item { width: 1; height: 12 }

        AgreementRow {
            objectName: "joinAgreeAll"
            checked: terms.allAgrees
            labelKey: "join_agree_all"
            onToggled: (value) => terms.allAgrees = value
        }
        AgreementRow {
            objectName: "joinAgreeTerms"
            checked: terms.termsOfUse
            labelKey: "join_terms_of_use"
            document: JoinTermsModel.TermsOfUse
            onToggled: (value) => terms.termsOfUse = value
        }
        AgreementRow {
            objectName: "joinAgreePlatform"
            checked: terms.platformTerms
            labelKey: "join_platform_terms"
            document: JoinTermsModel.PlatformTerms
            onToggled: (value) => terms.platformTerms = value
        }
        AgreementRow {
            objectName: "joinAgreePrivacy"
            checked: terms.privacyPolicy
            labelKey: "join_privacy_policy"
            document: JoinTermsModel.PrivacyPolicy
            onToggled: (value) => terms.privacyPolicy = value
        }
    }

    TextButton {
        objectName: "joinNext"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        height: 52
        filled: true
        enabledTap: terms.allAgrees
        text: qsTrId("next")
        onClicked: if (terms.allAgrees) page.next()
    }

    component AgreementRow: Item {
        id: row
        property bool checked
        property string labelKey
        property int document: -1
        signal toggled(bool value)

        width: parent.width
        height: 52

        Rectangle {
            id: box
            objectName: row.objectName + "Box"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 4
            // Unchecked: an empty box with a border; checked: filled, with the tick.
            color: row.checked ? AppColors.primaryColor : "transparent"
            border.width: row.checked ? 0 : 2
            border.color: AppTheme.dark ? "#9e9e9e" : "#757575"
            Text {
                anchors.centerIn: parent
                visible: row.checked
                text: "check"
                textFormat: Text.PlainText
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 18
                color: "white"
            }
            InkWell {
                anchors.fill: parent
                anchors.margins: -10
                borderRadius: 20
                onTapped: row.toggled(!row.checked)
            }
        }

        AppText {
            anchors.left: box.right
            anchors.leftMargin: 12
            anchors.right: view.visible ? view.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            textStyle: row.document < 0 ? AppTheme.textTheme.subtitle1 : AppTheme.textTheme.body1
            text: qsTrId(row.labelKey)
        }

        Item {
            id: view
            objectName: row.objectName + "View"
            visible: row.document >= 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: viewLabel.implicitWidth + 16
            height: 36
            AppText {
                id: viewLabel
                anchors.centerIn: parent
                textStyle: AppTheme.textTheme.body2
                color: AppColors.primaryColor
                text: qsTrId("join_view")
            }
            InkWell {
                anchors.fill: parent
                borderRadius: 4
                onTapped: terms.showDocument(row.document)
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.dividerColor
        }
    }
}
