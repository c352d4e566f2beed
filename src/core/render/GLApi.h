// The OpenGL entry points the drawing code calls.
//
// The library does not link an OpenGL library: the program that draws (the
// graphical program with its GL library, a test with an off-screen one)
// brings it. Every entry point is therefore declared weak here, so that
// programs which use the library without drawing link and run without any
// OpenGL library; calling into the drawing code from such a program is a
// programming error. Every source of the drawing layer includes this header
// instead of <GL/gl.h>, so that no strong reference is left behind.
#pragma once

#include <GL/gl.h>

#pragma weak glAccum
#pragma weak glActiveTexture
#pragma weak glAlphaFunc
#pragma weak glBegin
#pragma weak glBindTexture
#pragma weak glBitmap
#pragma weak glBlendFunc
#pragma weak glCallList
#pragma weak glClear
#pragma weak glClearAccum
#pragma weak glClientActiveTexture
#pragma weak glColor3f
#pragma weak glColor3ub
#pragma weak glColor4f
#pragma weak glColor4fv
#pragma weak glColor4ub
#pragma weak glColor4ubv
#pragma weak glColorPointer
#pragma weak glDeleteLists
#pragma weak glDeleteTextures
#pragma weak glDepthFunc
#pragma weak glDepthMask
#pragma weak glDisable
#pragma weak glDisableClientState
#pragma weak glDrawArrays
#pragma weak glDrawElements
#pragma weak glEnable
#pragma weak glEnableClientState
#pragma weak glEnd
#pragma weak glEndList
#pragma weak glFogf
#pragma weak glFogfv
#pragma weak glFogi
#pragma weak glFrustum
#pragma weak glGenTextures
#pragma weak glGetBooleanv
#pragma weak glGetFloatv
#pragma weak glGetIntegerv
#pragma weak glGetLightfv
#pragma weak glGetMaterialfv
#pragma weak glGetString
#pragma weak glHint
#pragma weak glInitNames
#pragma weak glIsEnabled
#pragma weak glIsTexture
#pragma weak glLightfv
#pragma weak glLightModeli
#pragma weak glLineStipple
#pragma weak glLineWidth
#pragma weak glLoadIdentity
#pragma weak glLoadMatrixd
#pragma weak glLoadName
#pragma weak glMaterialf
#pragma weak glMaterialfv
#pragma weak glMatrixMode
#pragma weak glMultMatrixd
#pragma weak glMultMatrixf
#pragma weak glNewList
#pragma weak glNormal3d
#pragma weak glNormal3dv
#pragma weak glNormal3f
#pragma weak glNormal3fv
#pragma weak glNormalPointer
#pragma weak glOrtho
#pragma weak glPassThrough
#pragma weak glPointParameterfv
#pragma weak glPointSize
#pragma weak glPolygonMode
#pragma weak glPolygonOffset
#pragma weak glPopAttrib
#pragma weak glPopClientAttrib
#pragma weak glPopMatrix
#pragma weak glPushAttrib
#pragma weak glPushClientAttrib
#pragma weak glPushMatrix
#pragma weak glPushName
#pragma weak glRasterPos3f
#pragma weak glRenderMode
#pragma weak glRotated
#pragma weak glRotatef
#pragma weak glScaled
#pragma weak glScalef
#pragma weak glSelectBuffer
#pragma weak glShadeModel
#pragma weak glTexCoord1fv
#pragma weak glTexCoord2f
#pragma weak glTexCoordPointer
#pragma weak glTexEnvf
#pragma weak glTexEnvfv
#pragma weak glTexEnvi
#pragma weak glTexImage1D
#pragma weak glTexImage2D
#pragma weak glTexParameteri
#pragma weak glTranslated
#pragma weak glTranslatef
#pragma weak glVertex3d
#pragma weak glVertex3f
#pragma weak glVertex3fv
#pragma weak glVertexPointer
#pragma weak glViewport
