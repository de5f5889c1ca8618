import QtQuick 2.7

Rectangle {
    color: "#282828"
}
