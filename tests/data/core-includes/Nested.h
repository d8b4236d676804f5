// Reached only through Spellings.cpp: the check follows project headers.
#pragma once
#include <QImage>
