#pragma once
// Widgets need an application object: one for the whole benchmark run, drawn off screen
// unless QT_QPA_PLATFORM says otherwise.

void EnsureBenchApplication();
