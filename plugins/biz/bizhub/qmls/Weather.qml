import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import NWControls 1.0

// The weather panel: sunlight (time of day), clouds, wind and rain sliders.
BizPanel {
    id: weatherPanel
    image: "qrc:/bizhub/qmls/images/bg_weather.png"
    width: 295
    height: 465

    // Hours h as "h:m", minutes without a leading zero.
    function timeOfDay(h) {
        var hours = Math.floor(h)
        var minutes = Math.floor(100 * Number((0.6 * (h - hours)).toFixed(2)))
        return hours + ":" + minutes
    }

    ListModel {
        id: rows
        ListElement { headerImage: "qrc:/bizhub/qmls/images/icon_sunlight.png"; headerText: "日照"; curValue: 0 }
        ListElement { headerImage: "qrc:/bizhub/qmls/images/icon_cloud.png"; headerText: "云层"; curValue: 0 }
        ListElement { headerImage: "qrc:/bizhub/qmls/images/icon_wind.png"; headerText: "风"; curValue: 0 }
        ListElement { headerImage: "qrc:/bizhub/qmls/images/icon_rain.png"; headerText: "雨"; curValue: 0 }
    }

    onDataSourceChanged: {
        if (!dataSource) return
        rows.setProperty(0, "curValue", dataSource.sun)
        rows.setProperty(1, "curValue", dataSource.cloud)
        rows.setProperty(2, "curValue", dataSource.wind)
        rows.setProperty(3, "curValue", dataSource.rain)
    }

    ListView {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        interactive: false
        model: rows
        delegate: Item {
            width: ListView.view.width
            height: 80
            Item {
                id: header
                width: parent.width
                height: 40
                Image {
                    id: icon
                    anchors.verticalCenter: parent.verticalCenter
                    source: headerImage
                }
                Text {
                    anchors.left: icon.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: headerText
                    font.pixelSize: NWGlobal.fontSize
                    font.family: NWGlobal.fontFamily
                    color: NWGlobal.textColor
                    opacity: 0.8
                }
            }
            Slider {
                id: slider
                objectName: "slider:" + headerText
                anchors.top: header.bottom
                width: parent.width
                minimumValue: 0
                maximumValue: 1
                tickmarksEnabled: true
                value: curValue
                readonly property bool isTime: index === 0
                onValueChanged: if (weatherPanel.dataSource) weatherPanel.dataSource.SetSCValue(headerText, value)
                style: SliderStyle {
                    groove: Rectangle {
                        implicitHeight: 4
                        color: "#a3a3ac"
                        radius: 8
                        Row {
                            anchors.top: parent.bottom
                            anchors.topMargin: 4
                            width: parent.width
                            Repeater {
                                model: slider.isTime ? ["0.0", "12.0", "24.0"] : ["0.0", "0.5", "1.0"]
                                Text {
                                    width: parent.width / 3
                                    horizontalAlignment: index === 0 ? Text.AlignLeft
                                                                     : (index === 1 ? Text.AlignHCenter : Text.AlignRight)
                                    text: modelData
                                    font.pixelSize: 11
                                    color: NWGlobal.textColor
                                    opacity: 0.8
                                }
                            }
                        }
                    }
                    handle: Item {
                        implicitWidth: 22
                        implicitHeight: 22
                        Rectangle { anchors.fill: parent; radius: 11; color: "#ffc000"; opacity: 0.618 }
                        Rectangle { anchors.centerIn: parent; width: 12; height: 12; radius: 6; color: "#ffc000" }
                        Text {
                            objectName: "label:" + headerText
                            anchors.bottom: parent.top
                            anchors.bottomMargin: 5
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: slider.isTime ? weatherPanel.timeOfDay(slider.value * 24) : slider.value.toFixed(2)
                            color: NWGlobal.textColor
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
    }
}
