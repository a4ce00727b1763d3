#include "moldriver/stereoclass.h"

#include "moldriver/zugriff.h"

STEREOCLASS::STEREOCLASS(uint8_t flag, ZUGRIFF& driver) : flag_(flag), driver_(driver) {}

STEREOCLASS::~STEREOCLASS() = default;

int STEREOCLASS::init(Molecule& /*molecule*/) { return kNotAvailable; }
int STEREOCLASS::generate() { return kNotAvailable; }
int STEREOCLASS::no_of_isomers() { return 0; }
int STEREOCLASS::no_of_centers() { return 0; }
int STEREOCLASS::is_center(int /*point*/) { return 0; }
int STEREOCLASS::init_geometry(Molecule& /*molecule*/) { return kNotAvailable; }
int STEREOCLASS::cip(int /*isomer*/, int /*flag*/) { return kNotAvailable; }
int STEREOCLASS::create_coords(int /*isomer*/, int /*flag*/) { return kNotAvailable; }
int STEREOCLASS::construct_ok() { return 0; }
double STEREOCLASS::coord_x(int /*point*/) { return 0.0; }
double STEREOCLASS::coord_y(int /*point*/) { return 0.0; }
double STEREOCLASS::coord_z(int /*point*/) { return 0.0; }
int STEREOCLASS::update3D(Molecule& /*molecule*/) { return kNotAvailable; }
