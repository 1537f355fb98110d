// Resource ids of the graph, grid, table and bar views and their property
// dialogs (menus 130, 136, 137, 197 and the dialogs of the views).
#pragma once
