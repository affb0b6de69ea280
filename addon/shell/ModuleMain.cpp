// The module's own translation unit: everything else comes from the add-on library.
// The two exports are defined in AddOnExports.cpp; the version script keeps every other
// symbol local.
