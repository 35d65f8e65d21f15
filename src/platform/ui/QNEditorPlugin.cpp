/*
 * Default hooks of the plug-in base: each one does nothing, so a plug-in overrides only the
 * notifications it needs.
 */
#include "QNEditorPlugin.h"

TQNEditorPlugin::~TQNEditorPlugin() = default;

void TQNEditorPlugin::AfterPaint(QPainter&, const QRect&, int, int) {}

void TQNEditorPlugin::LinesInserted(int, int) {}

void TQNEditorPlugin::LinesDeleted(int, int) {}

void TQNEditorPlugin::LinePut(int) {}

void TQNEditorPlugin::LinesChanged() {}
