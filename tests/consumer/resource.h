// Resource ids shared by Hello.rc and the program's code.
#pragma once

// The dialog template every framework dialog of the program is made from.
#define IDD_ORV_DIALOG 100
