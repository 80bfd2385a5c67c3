/*
 * Harbour's reading of one table, for bench/written_peers.sh: DBFCDX (FoxPro's lock scheme, the
 * memo .FPT and the index .CDX in capitals) opens it shared and read-only, its structural index
 * with it, and prints what it reads in the form build/bench/written_peer prints ours:
 *    readall TABLE [TWIN]
 *    reccount N
 *    field NAME TYPE LENGTH DECIMALS           one line per field
 *    N[*]|VALUE|VALUE...                       one line per record in file order, "*" deleted
 *    tag NAME key KEY for FOR desc T/F unique T/F type T size N count N
 *    walk R R R ...                            the records in the tag's order
 *    seek ok N | seek miss R R ...             a seek of each walked record's own key
 * Values: text with bytes outside printable ASCII (and "|", "\") as \xHH; numbers with their
 * field's decimals; dates DTOS; logicals T/F; memos "length:CRC32" of their bytes. A key is
 * evaluated by this engine from the tag's expression; a seek is good when it finds a record whose
 * key is the same, and the key the entry holds (ordKeyVal) must be the record's. A key or FOR
 * this engine cannot evaluate is printed "key error: ...". Lines only a fault prints: a walk of
 * the tags this engine rebuilds from the records on a copy that is not the file's ("rebuilt
 * TAG walk ..."). TWIN: this engine writes the same table there (structure, records, tags made
 * in the same order), for bench/peers/twin.py to set beside the table byte by byte.
 */

#include "dbinfo.ch"

REQUEST DBFCDX
REQUEST HB_CRC32

STATIC s_aWalks

PROCEDURE Main( cTable, cTwin )

   LOCAL aStruct, i, nTags, cCdx, oErr

   rddSetDefault( "DBFCDX" )
   rddInfo( RDDI_LOCKSCHEME, DB_DBFLOCK_VFP, "DBFCDX" )
   /* Harbour names the memo and the index from the table's name with its own extensions, in the
      case they are given; the files are found whatever their case, as on the office's systems. */
   rddInfo( RDDI_MEMOEXT, Beside( cTable, ".fpt" ), "DBFCDX" )
   rddInfo( RDDI_ORDBAGEXT, Beside( cTable, ".cdx" ), "DBFCDX" )
   Set( _SET_EXCLUSIVE, .F. )
   Set( _SET_DELETED, .F. )
   Set( _SET_EXACT, .F. )

   BEGIN SEQUENCE WITH {| e | Break( e ) }
      dbUseArea( .T., "DBFCDX", cTable, "T", .T., .T. )
   RECOVER USING oErr
      OutStd( "open error: " + ErrText( oErr ) + hb_eol() )
      ErrorLevel( 1 )
      RETURN
   END SEQUENCE

   /* A structural index the header does not flag is not opened by itself: said, then opened. */
   cCdx := hb_FNameExtSet( cTable, Beside( cTable, ".cdx" ) )
   IF ordCount() == 0 .AND. hb_FileExists( cCdx )
      OutStd( "note: the index was not opened with the table" + hb_eol() )
      ordListAdd( cCdx )
   ENDIF

   aStruct := dbStruct()
   OutStd( "reccount " + hb_ntos( RecCount() ) + hb_eol() )
   FOR i := 1 TO Len( aStruct )
      OutStd( "field " + aStruct[ i ][ 1 ] + " " + aStruct[ i ][ 2 ] + " " + ;
              hb_ntos( aStruct[ i ][ 3 ] ) + " " + hb_ntos( aStruct[ i ][ 4 ] ) + hb_eol() )
   NEXT

   ordSetFocus( 0 )
   dbGoTop()
   DO WHILE ! Eof()
      OutStd( Record( aStruct ) + hb_eol() )
      dbSkip()
   ENDDO

   nTags := ordCount()
   s_aWalks := Array( nTags )
   FOR i := 1 TO nTags
      Tag( i )
   NEXT

   IF ! Empty( cTwin )
      Twin( aStruct, cTwin )
   ENDIF
   dbCloseArea()
   IF nTags > 0
      Rebuilt( cTable, Beside( cTable, ".fpt" ), Beside( cTable, ".cdx" ) )
   ENDIF

   RETURN

/* The extension, in the case the file beside the table has it (the lower case when none has). */
STATIC FUNCTION Beside( cTable, cExt )

   LOCAL aFile, cStem := Lower( hb_FNameName( cTable ) )

   FOR EACH aFile IN Directory( hb_FNameDir( cTable ) + "*" )
      IF Lower( hb_FNameName( aFile[ 1 ] ) ) == cStem .AND. Lower( hb_FNameExt( aFile[ 1 ] ) ) == cExt
         RETURN hb_FNameExt( aFile[ 1 ] )
      ENDIF
   NEXT

   RETURN cExt

STATIC FUNCTION Record( aStruct )

   LOCAL cLine := hb_ntos( RecNo() ) + iif( Deleted(), "*", "" ), i

   FOR i := 1 TO Len( aStruct )
      cLine += "|" + Value( FieldGet( i ), aStruct[ i ][ 2 ], aStruct[ i ][ 4 ] )
   NEXT

   RETURN cLine

STATIC FUNCTION Value( xValue, cType, nDec )

   DO CASE
   CASE cType $ "MGWPQ"
      IF ! ValType( xValue ) $ "CM"
         RETURN "?" + ValType( xValue )
      ENDIF
      RETURN hb_ntos( hb_BLen( xValue ) ) + ":" + Lower( hb_NumToHex( hb_CRC32( xValue ), 8 ) )
   CASE ValType( xValue ) == "C"
      RETURN Escape( xValue )
   CASE ValType( xValue ) == "N"
      RETURN AllTrim( Str( xValue, 40, iif( cType $ "NFBY", nDec, 0 ) ) )
   CASE ValType( xValue ) == "D"
      RETURN DToS( xValue )
   CASE ValType( xValue ) == "L"
      RETURN iif( xValue, "T", "F" )
   CASE ValType( xValue ) == "T"
      RETURN hb_TToS( xValue )
   ENDCASE

   RETURN "?" + ValType( xValue )

STATIC FUNCTION Escape( cText )

   LOCAL cOut := "", i, c, n

   FOR i := 1 TO hb_BLen( cText )
      c := hb_BSubStr( cText, i, 1 )
      n := hb_BCode( c )
      IF n < 32 .OR. n > 126 .OR. c == "|" .OR. c == "\"
         cOut += "\x" + Lower( hb_NumToHex( n, 2 ) )
      ELSE
         cOut += c
      ENDIF
   NEXT

   RETURN cOut

STATIC PROCEDURE Tag( nTag )

   LOCAL cKey := ordKey( nTag ), cFor := ordFor( nTag ), aWalk := {}, cWalk := "walk", r, xKey
   LOCAL aMiss := {}, cMiss := "", oErr, bKey, lFor

   ordSetFocus( nTag )
   OutStd( "tag " + ordName( nTag ) + " key " + cKey + " for " + cFor + ;
           " desc " + iif( ordDescend( nTag ), "T", "F" ) + ;
           " unique " + iif( ordIsUnique( nTag ), "T", "F" ) + ;
           " type " + dbOrderInfo( DBOI_KEYTYPE, , nTag ) + ;
           " size " + hb_ntos( dbOrderInfo( DBOI_KEYSIZE, , nTag ) ) + ;
           " count " + hb_ntos( ordKeyCount( nTag ) ) + hb_eol() )
   dbGoTop()
   DO WHILE ! Eof()
      AAdd( aWalk, RecNo() )
      cWalk += " " + hb_ntos( RecNo() )
      dbSkip()
   ENDDO
   OutStd( cWalk + hb_eol() )
   s_aWalks[ nTag ] := cWalk

   BEGIN SEQUENCE WITH {| e | Break( e ) }
      bKey := hb_macroBlock( cKey )
      FOR EACH r IN aWalk
         dbGoto( r )
         xKey := Eval( bKey )
         lFor := .T.
         IF ! Empty( cFor )
            lFor := &( cFor )
         ENDIF
         IF ! lFor
            AAdd( aMiss, hb_ntos( r ) + "(for)" )
         ELSEIF ! KeyValSame( ordKeyVal(), xKey )
            /* The key the entry holds, as this engine decodes it, is not the record's. */
            AAdd( aMiss, hb_ntos( r ) + "(entry " + hb_ValToExp( ordKeyVal() ) + ")" )
         ELSEIF ! dbSeek( xKey ) .OR. !( Eval( bKey ) == xKey )
            AAdd( aMiss, hb_ntos( r ) )
         ENDIF
      NEXT
   RECOVER USING oErr
      OutStd( "key error: " + ErrText( oErr ) + hb_eol() )
      RETURN
   END SEQUENCE

   IF Empty( aMiss )
      OutStd( "seek ok " + hb_ntos( Len( aWalk ) ) + hb_eol() )
   ELSE
      AEval( aMiss, {| c | cMiss += " " + c } )
      OutStd( "seek miss" + cMiss + hb_eol() )
   ENDIF

   RETURN

STATIC FUNCTION KeyValSame( xEntry, xKey )

   IF ValType( xEntry ) == "C" .AND. ValType( xKey ) == "C"
      RETURN RTrim( xEntry ) == RTrim( xKey )
   ENDIF

   RETURN ValType( xEntry ) == ValType( xKey ) .AND. xEntry == xKey

/* The same table written by this engine: its structure, its records in file order (deleted
   ones deleted), then its tags made one by one in the same order, for a comparison of bytes. */
STATIC PROCEDURE Twin( aStruct, cTwin )

   LOCAL aTags := {}, i, n

   FOR i := 1 TO ordCount()
      AAdd( aTags, { ordName( i ), ordKey( i ), ordFor( i ), ordDescend( i ) } )
   NEXT
   dbCreate( cTwin, aStruct, "DBFCDX" )
   dbUseArea( .T., "DBFCDX", cTwin, "W", .F., .F. )
   T->( ordSetFocus( 0 ) )
   T->( dbGoTop() )
   DO WHILE ! T->( Eof() )
      W->( dbAppend() )
      FOR n := 1 TO Len( aStruct )
         W->( FieldPut( n, T->( FieldGet( n ) ) ) )
      NEXT
      IF T->( Deleted() )
         W->( dbDelete() )
      ENDIF
      T->( dbSkip() )
   ENDDO
   FOR i := 1 TO Len( aTags )
      IF Empty( aTags[ i ][ 3 ] )
         W->( ordCondSet( , , , , , , , , , , aTags[ i ][ 4 ] ) )
      ELSE
         W->( ordCondSet( aTags[ i ][ 3 ], hb_macroBlock( aTags[ i ][ 3 ] ), , , , , , , , , aTags[ i ][ 4 ] ) )
      ENDIF
      W->( ordCreate( , aTags[ i ][ 1 ], aTags[ i ][ 2 ], hb_macroBlock( aTags[ i ][ 2 ] ) ) )
   NEXT
   W->( dbCloseArea() )
   dbSelectArea( "T" )

   RETURN

/* The tags rebuilt by this engine from the records, on a copy: a walk other than the file's
   says the file orders its keys otherwise than this engine would. Printed only then. */
STATIC PROCEDURE Rebuilt( cTable, cMemo, cCdx )

   LOCAL cDir := hb_DirTemp() + "readall" + hb_ntos( hb_RandomInt( 1, 999999999 ) ) + hb_ps()
   LOCAL cCopy := cDir + hb_FNameNameExt( cTable ), cWalk, i, cExt

   hb_DirCreate( cDir )
   hb_vfCopyFile( cTable, cCopy )
   FOR EACH cExt IN { cMemo, cCdx }
      IF hb_FileExists( hb_FNameExtSet( cTable, cExt ) )
         hb_vfCopyFile( hb_FNameExtSet( cTable, cExt ), hb_FNameExtSet( cCopy, cExt ) )
      ENDIF
   NEXT
   dbUseArea( .T., "DBFCDX", cCopy, "R", .F., .F. )
   ordListRebuild()
   FOR i := 1 TO ordCount()
      ordSetFocus( i )
      cWalk := "walk"
      dbGoTop()
      DO WHILE ! Eof()
         cWalk += " " + hb_ntos( RecNo() )
         dbSkip()
      ENDDO
      IF !( cWalk == s_aWalks[ i ] )
         OutStd( "rebuilt " + ordName( i ) + " " + cWalk + hb_eol() )
      ENDIF
   NEXT
   dbCloseArea()
   AEval( Directory( cDir + "*" ), {| a | FErase( cDir + a[ 1 ] ) } )
   hb_DirDelete( cDir )

   RETURN

STATIC FUNCTION ErrText( oErr )

   IF ValType( oErr ) == "O"
      RETURN hb_ntos( oErr:genCode ) + "/" + hb_ntos( oErr:subCode ) + " " + ;
             oErr:description + " " + oErr:operation
   ENDIF

   RETURN hb_ValToExp( oErr )
