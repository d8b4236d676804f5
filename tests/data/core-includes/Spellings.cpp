// A fixture for the logic library's include check, never compiled: every forbidden
// spelling (nine here, one more in Nested.h), then allowed ones, some that merely look alike.
#include <QWidget>
#include <QtWidgets/QWidget>
#include <QtGui/QColor>
#include <QPainter>
#include "QColor"
#include <qpainter.h>
#  include   <QtGui>
#include <QtGui/private/qguiapplication_p.h>
#include <x86_64-linux-gnu/qt6/QtWidgets/qlabel.h>
#include "Nested.h"

#include <QString>
#include <QtCore/QStringList>
#include <QCollator>
#include <qobject.h>
#include <vector>
#include "platform/Grid.h"
