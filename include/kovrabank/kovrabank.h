#pragma once
// kovrabank: the banking library of the KOVRA ERP. One header for hosts and tests.

#include "kovrabank/bankfile.h"
#include "kovrabank/clock.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/db.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/extenso.h"
#include "kovrabank/host.h"
#include "kovrabank/exports.h"
#include "kovrabank/impressora.h"
#include "kovrabank/layouts.h"
#include "kovrabank/rdprint.h"
#include "kovrabank/report.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"
#include "kovrabank/version.h"
