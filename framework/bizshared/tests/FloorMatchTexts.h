#pragma once

// What the floor-matching tests compare: the rows of the floor model and the
// floors a property lists, as short texts.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <string>

#include "framework/bizshared/CFloorTempModel.h"

// The rows' names, the selected ones marked with "*" and the current one with "@".
inline std::string RowsText(const BIZSHARED::FLOORINFO::CFloorTempModel& model) {
    std::string text;
    for (int row = 0; row < model.rowCount(); ++row) {
        auto* item = model.data(model.index(row), Qt::UserRole).value<BIZSHARED::FLOORINFO::CFloorTempData*>();
        if (!text.empty()) text += ",";
        text += item->floorName().toStdString() + (item->isSelected() ? "*" : "") +
                (row == model.currentIndex() ? "@" : "");
    }
    return text;
}

// "floor@model" per matched floor the property lists, the model by the last
// character of its GUID; "+" after a floor marked matched.
inline std::string ListedFloors(const QJsonArray& floors) {
    std::string text;
    for (const QJsonValue& floor : floors) {
        if (!text.empty()) text += ",";
        text += floor["floorName"].toString().toStdString() + "@" + floor["projGuid"].toString().right(1).toStdString();
        if (floor.toObject().contains("isMatched") && floor["isMatched"].toBool()) text += "+";
    }
    return text;
}
