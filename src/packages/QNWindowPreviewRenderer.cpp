/*
 * Defines the out-of-line virtual destructors of both texture provider interfaces.
 */
#include "QNWindowPreviewRenderer.h"

IQNWindowTextureProvider::~IQNWindowTextureProvider() = default;
IQNWindowTextureProvider2::~IQNWindowTextureProvider2() = default;
