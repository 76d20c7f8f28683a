/*
 * Fills the action's name from MenuText and its title from a separate translation, converting each
 * to GString once, at construction.
 */
#include "plugin/saveas/GCPTAbstractAction.h"

#include <QtCore/QObject>

#include "plugin/qtstrings/GQStringSupport.h"

GCPTAbstractAction::GCPTAbstractAction()
    : mName(GQStringSupport::ToGString(QString::fromStdString(MenuText()))),
      mTitle(GQStringSupport::ToGString(QObject::tr("Export to Trovelor"))) {}

GCPTAbstractAction::~GCPTAbstractAction() = default;

std::string GCPTAbstractAction::MenuText() { return QObject::tr("Export to Trovelor...").toStdString(); }
