/*
 * Harbour's side of bench/shared_peers.sh: DBFCDX processes in the FoxPro lock scheme on the
 * table that build/bench/shared_peer makes and shares at the same moment. The same modes and
 * the same work as that program, in the same order with the same random numbers:
 *    shared work TABLE WRITER OPS MIX [exclusive|steps]
 *    shared read TABLE STOPFILE
 *    shared check TABLE [RECORDS LEFT OUT, as 12,345]
 *    shared create TABLE RECORDS            the table without an index, its memos in this
 *                                           engine's own kind of .fpt (FlexFile's free list)
 *    shared memos TABLE WRITER WRITERS OPS  rewrites the memos of its share of the records
 *    shared memoread TABLE STOPFILE         reads records and their memos until STOPFILE exists
 *    shared walkwork TABLE WRITER WRITERS OPS  renames, deletes and recalls its share of the
 *                                           records, and appends
 *    shared walk TABLE STOPFILE             walks the name tag, deleted hidden, until STOPFILE
 * "steps": a line "step N" once each step is written. A worker's last line: "appends
 * increments renames seeks missed milliseconds"; a reader's miss of a record another appended
 * names its ID ("missed ID"). Without an index a seek is a read of the record by number. The
 * check walks every tag as this engine reads it (but for the records left out: those a kill
 * left unfinished) and every memo, and ends with "check ok" or "check FAILED". An internal
 * error of this engine (as "wrong parent key") ends the process with a status other than 0.
 */

#include "dbinfo.ch"

REQUEST DBFCDX

#define COUNTERS     8
#define WRITER_BASE  1000000

STATIC s_nSeed

PROCEDURE Main( cMode, cTable, cArg1, cArg2, cArg3, cArg4 )

   LOCAL nStatus := 2

   rddSetDefault( "DBFCDX" )
   rddInfo( RDDI_LOCKSCHEME, DB_DBFLOCK_VFP, "DBFCDX" )
   /* The other engine names the memo and the index as the table, in capitals. */
   rddInfo( RDDI_MEMOEXT, ".FPT", "DBFCDX" )
   rddInfo( RDDI_ORDBAGEXT, ".CDX", "DBFCDX" )
   Set( _SET_EXCLUSIVE, .F. )
   Set( _SET_DELETED, .F. )

   DO CASE
   CASE cMode == "work"
      nStatus := Work( cTable, Int( Val( cArg1 ) ), Int( Val( cArg2 ) ), cArg3 == "office", ;
                       hb_defaultValue( cArg4, "" ) == "exclusive", hb_defaultValue( cArg4, "" ) == "steps" )
   CASE cMode == "read"
      nStatus := Reader( cTable, cArg1 )
   CASE cMode == "check"
      nStatus := Check( cTable, hb_defaultValue( cArg1, "" ) )
   CASE cMode == "create"
      nStatus := Create( cTable, Int( Val( cArg1 ) ) )
   CASE cMode == "memos"
      nStatus := MemoWork( cTable, Int( Val( cArg1 ) ), Int( Val( cArg2 ) ), Int( Val( cArg3 ) ) )
   CASE cMode == "memoread"
      nStatus := MemoRead( cTable, cArg1 )
   CASE cMode == "walkwork"
      nStatus := WalkWork( cTable, Int( Val( cArg1 ) ), Int( Val( cArg2 ) ), Int( Val( cArg3 ) ) )
   CASE cMode == "walk"
      nStatus := Walk( cTable, cArg1 )
   CASE cMode == "seek"
      nStatus := SeekNames( cTable, cArg1 )
   CASE cMode == "hold"
      nStatus := Hold( cTable, cArg1, cArg2 )
   CASE cMode == "try"
      nStatus := TryLocks( cTable, cArg1 )
   OTHERWISE
      OutErr( "usage: shared work|read|check TABLE ..." + hb_eol() )
   ENDCASE
   ErrorLevel( nStatus )

   RETURN

/* The modulus by a mask: 2147483648 is a float here, and would make the next product one. */
STATIC FUNCTION Rand( n )
   s_nSeed := hb_bitAnd( s_nSeed * 1103515245 + 12345, 0x7FFFFFFF )
   RETURN s_nSeed % n

/* Whole numbers as digits alone, whatever their type here. */
STATIC FUNCTION Digits( n )
   RETURN LTrim( Str( n, 12, 0 ) )

STATIC FUNCTION NameOf( nId, nVersion )
   RETURN Chr( 65 + ( nId * 7 + nVersion * 13 ) % 26 ) + " " + Digits( nId ) + " V" + ;
      Digits( nVersion )

STATIC FUNCTION MemoOf( nId, cName )
   RETURN "ID " + Digits( nId ) + " NAME " + cName + " " + ;
      Replicate( ".", ( nId * 37 + Len( cName ) * 11 ) % 600 )

STATIC PROCEDURE Put( nId, cName )
   FIELD->ID := nId
   FIELD->NAME := cName
   FIELD->NOTES := MemoOf( nId, cName )
   RETURN

/* Another may hold the record a moment: the lock is asked again until it is had. */
STATIC FUNCTION LockHere()
   LOCAL i
   FOR i := 1 TO 1000000
      IF dbRLock()
         RETURN .T.
      ENDIF
      IF i > 100
         hb_idleSleep( 0.00005 )
      ENDIF
   NEXT
   RETURN .F.

STATIC FUNCTION Work( cTable, nWriter, nOps, lOffice, lExclusive, lSteps )

   LOCAL nStart := hb_MilliSeconds()
   LOCAL aOwn := {}, nOp, nId, cName, i
   LOCAL nAppends := 0, nIncrements := 0, nRenames := 0, nSeeks := 0, nMissed := 0
   LOCAL bSeekOwn := {|| SeekOwn( aOwn, nWriter, @nSeeks, @nMissed ) }

   s_nSeed := nWriter * 7919 + 1
   dbUseArea( .T., "DBFCDX", cTable, "T", ! lExclusive, .F. )
   IF NetErr()
      OutErr( "cannot open " + cTable + hb_eol() )
      RETURN 2
   ENDIF

   FOR nOp := 0 TO nOps - 1
      DO CASE
      CASE nOp % 4 == 0
         nId := nWriter * WRITER_BASE + Len( aOwn ) + 1
         DO WHILE .T.
            dbAppend()
            IF ! NetErr()
               EXIT
            ENDIF
            hb_idleSleep( 0.0001 )
         ENDDO
         cName := NameOf( nId, 0 )
         Put( nId, cName )
         FIELD->CNT := 0
         dbCommit()
         dbUnlock()
         AAdd( aOwn, { RecNo(), cName } )
         ++nAppends
      CASE nOp % 4 == 1
         dbGoto( 1 + Rand( COUNTERS ) )
         IF ! LockHere()
            RETURN 3
         ENDIF
         FIELD->CNT := FIELD->CNT + 1
         dbCommit()
         dbUnlock()
         ++nIncrements
      CASE nOp % 4 == 2 .AND. lOffice .AND. Len( aOwn ) > 0
         i := Rand( Len( aOwn ) ) + 1
         nId := nWriter * WRITER_BASE + i
         dbGoto( aOwn[ i ][ 1 ] )
         IF ! LockHere()
            RETURN 3
         ENDIF
         cName := NameOf( nId, nOp )
         Put( nId, cName )
         dbCommit()
         dbUnlock()
         aOwn[ i ][ 2 ] := cName
         ++nRenames
      OTHERWISE
         Eval( bSeekOwn )
      ENDCASE
      IF lSteps
         OutStd( "step " + hb_ntos( nOp + 1 ) + hb_eol() )
      ENDIF
   NEXT
   dbCloseArea()

   OutStd( hb_ntos( nAppends ) + " " + hb_ntos( nIncrements ) + " " + hb_ntos( nRenames ) + " " + ;
      hb_ntos( nSeeks ) + " " + hb_ntos( nMissed ) + " " + hb_ntos( hb_MilliSeconds() - nStart ) + ;
      hb_eol() )

   RETURN iif( nMissed == 0, 0, 4 )

STATIC PROCEDURE SeekOwn( aOwn, nWriter, nSeeks, nMissed )

   LOCAL i, nId

   IF Len( aOwn ) == 0
      RETURN
   ENDIF
   i := Rand( Len( aOwn ) ) + 1
   nId := nWriter * WRITER_BASE + i
   IF Empty( ordName( 1 ) )
      dbGoto( aOwn[ i ][ 1 ] )
      IF ! ( FIELD->ID == nId .AND. RTrim( FIELD->NAME ) == aOwn[ i ][ 2 ] .AND. ;
             FIELD->NOTES == MemoOf( nId, aOwn[ i ][ 2 ] ) )
         ++nMissed
      ENDIF
      ++nSeeks
      RETURN
   ENDIF
   ordSetFocus( "ID" )
   IF ! ( dbSeek( nId ) .AND. RecNo() == aOwn[ i ][ 1 ] )
      ++nMissed
   ENDIF
   ordSetFocus( "NAME" )
   IF ! ( dbSeek( PadR( aOwn[ i ][ 2 ], 24 ) ) .AND. FIELD->ID == nId )
      ++nMissed
   ENDIF
   nSeeks += 2

   RETURN

/* A reader opened shared and read-only while the others write: the counters stay in reach, so
   does each record another appended since (its ID, once written, never changes), and the tags
   can be walked. Without an index the records are read by number, each memo its record's. */
STATIC FUNCTION Reader( cTable, cStop )

   LOCAL nSeeks := 0, nMissed := 0, nId, nWalks := 0, nRec, nTries, lIndexed

   s_nSeed := 12345
   dbUseArea( .T., "DBFCDX", cTable, "T", .T., .T. )
   IF NetErr()
      RETURN 2
   ENDIF
   lIndexed := ! Empty( ordName( 1 ) )
   DO WHILE ! hb_FileExists( cStop )
      FOR nId := 1 TO COUNTERS
         IF ! lIndexed
            dbGoto( nId )
            IF ! ( FIELD->ID == nId .AND. RTrim( FIELD->NAME ) == "COUNTER " + hb_ntos( nId ) )
               ++nMissed
            ENDIF
            ++nSeeks
            LOOP
         ENDIF
         ordSetFocus( "ID" )
         IF ! dbSeek( nId )
            ++nMissed
         ENDIF
         ordSetFocus( "NAME" )
         IF ! dbSeek( PadR( "COUNTER " + hb_ntos( nId ), 24 ) )
            ++nMissed
         ENDIF
         nSeeks += 2
      NEXT
      nRec := LastRec() - Rand( Min( LastRec(), 200 ) )
      dbGoto( nRec )
      nId := FIELD->ID
      /* This engine writes a record before its keys: they may come a moment later. A reader
         that takes no lock may read a record between its memo's write and its own. */
      IF nId > 0
         nTries := 0
         DO WHILE ! InReach( nId, nRec, lIndexed ) .AND. ++nTries < 200
            hb_idleSleep( 0.001 )
         ENDDO
         IF nTries == 200
            ++nMissed
            OutStd( "missed " + Digits( nId ) + hb_eol() )
         ENDIF
         ++nSeeks
      ENDIF
      /* Now and then a stretch of the name tag from a random point. */
      IF lIndexed .AND. ++nWalks % 10 == 0
         ordSetFocus( "NAME" )
         dbSeek( Chr( 65 + nWalks % 26 ), .T. )
         dbSkip( 50 )
      ENDIF
   ENDDO
   dbCloseArea()
   OutStd( "0 0 0 " + hb_ntos( nSeeks ) + " " + hb_ntos( nMissed ) + " 0" + hb_eol() )

   RETURN iif( nMissed == 0, 0, 4 )

STATIC FUNCTION InReach( nId, nRec, lIndexed )
   IF lIndexed
      ordSetFocus( "ID" )
      RETURN dbSeek( nId ) .AND. RecNo() == nRec
   ENDIF
   dbGoto( nRec )
   RETURN FIELD->NOTES == MemoOf( nId, RTrim( FIELD->NAME ) )

/* Records 1 to nRecords, each ID its number, made here: this engine gives a new .fpt the
   header of FlexFile's, whose list of free blocks it keeps and hands out again. */
STATIC FUNCTION Create( cTable, nRecords )
   LOCAL i
   dbCreate( cTable, { { "ID", "N", 10, 0 }, { "NAME", "C", 24, 0 }, { "CNT", "N", 10, 0 }, ;
      { "NOTES", "M", 10, 0 } }, "DBFCDX" )
   dbUseArea( .T., "DBFCDX", cTable, "T", .F., .F. )
   FOR i := 1 TO nRecords
      dbAppend()
      Put( i, NameOf( i, 0 ) )
      FIELD->CNT := 0
   NEXT
   dbCloseArea()
   RETURN 0

/* As shared_peer's memos: each step gives one of its share of the records a new name and memo,
   every eighth step an empty memo, which a last pass fills. */
STATIC FUNCTION MemoWork( cTable, nWriter, nWriters, nOps )
   LOCAL nOp, nShare, nId, cName

   s_nSeed := nWriter * 7919 + 1
   dbUseArea( .T., "DBFCDX", cTable, "T", .T., .F. )
   IF NetErr()
      RETURN 2
   ENDIF
   nShare := Int( LastRec() / nWriters )
   FOR nOp := 0 TO nOps - 1
      dbGoto( Rand( nShare ) * nWriters + nWriter )
      IF ! LockHere()
         RETURN 3
      ENDIF
      nId := FIELD->ID
      cName := NameOf( nId, nOp + 1 )
      FIELD->NAME := cName
      FIELD->NOTES := iif( nOp % 8 == 7, "", MemoOf( nId, cName ) )
      dbCommit()
      dbUnlock()
   NEXT
   /* The memos left empty get theirs again, so that each record ends with its own. */
   FOR nOp := nWriter TO nShare * nWriters STEP nWriters
      dbGoto( nOp )
      IF Len( FIELD->NOTES ) == 0
         IF ! LockHere()
            RETURN 3
         ENDIF
         FIELD->NOTES := MemoOf( FIELD->ID, RTrim( FIELD->NAME ) )
         dbCommit()
         dbUnlock()
      ENDIF
   NEXT
   dbCloseArea()
   OutStd( "0 0 " + hb_ntos( nOps ) + " 0 0 0" + hb_eol() )
   RETURN 0

/* As shared_peer's memoread; its last line "reads own other-version blank crossed torn". */
STATIC FUNCTION MemoRead( cTable, cStop )
   LOCAL aSeen := { 0, 0, 0, 0, 0 }, nReads := 0, i, nId, cName, cNotes, nSeen

   s_nSeed := 4242
   dbUseArea( .T., "DBFCDX", cTable, "T", .T., .T. )
   IF NetErr()
      RETURN 2
   ENDIF
   DO WHILE ! hb_FileExists( cStop )
      FOR i := 1 TO 100
         dbGoto( 1 + Rand( LastRec() ) )
         nId := FIELD->ID
         cName := RTrim( FIELD->NAME )
         cNotes := FIELD->NOTES
         IF ! HB_ISSTRING( cNotes )  /* a block of another kind: no text at all */
            cNotes := "(" + ValType( cNotes ) + ")"
         ENDIF
         nSeen := JudgeMemo( nId, cName, cNotes )
         aSeen[ nSeen ]++
         nReads++
         IF nSeen >= 4 .AND. aSeen[ nSeen ] <= 10
            OutStd( iif( nSeen == 4, "crossed", "torn" ) + ": record " + hb_ntos( RecNo() ) + ;
               " ID " + Digits( nId ) + " " + cName + ': "' + Left( cNotes, 40 ) + '"' + hb_eol() )
         ENDIF
      NEXT
   ENDDO
   dbCloseArea()
   OutStd( hb_ntos( nReads ) + " " + hb_ntos( aSeen[ 1 ] ) + " " + hb_ntos( aSeen[ 2 ] ) + " " + ;
      hb_ntos( aSeen[ 3 ] ) + " " + hb_ntos( aSeen[ 4 ] ) + " " + hb_ntos( aSeen[ 5 ] ) + hb_eol() )
   RETURN iif( aSeen[ 4 ] + aSeen[ 5 ] == 0, 0, 4 )

/* 1 the record's own memo, 2 another version of it, 3 blank, 4 another record's, 5 none whole. */
STATIC FUNCTION JudgeMemo( nId, cName, cNotes )
   LOCAL nAt, nIts, aWords
   IF cNotes == MemoOf( nId, cName )
      RETURN 1
   ELSEIF Len( cNotes ) == 0
      RETURN 3
   ENDIF
   IF Left( cNotes, 3 ) == "ID " .AND. ( nAt := At( " NAME ", cNotes ) ) > 0
      nIts := Val( SubStr( cNotes, 4, nAt - 4 ) )
      aWords := hb_ATokens( SubStr( cNotes, nAt + 6 ), " " )
      IF Len( aWords ) >= 3 .AND. ;
         cNotes == MemoOf( nIts, aWords[ 1 ] + " " + aWords[ 2 ] + " " + aWords[ 3 ] )
         RETURN iif( nIts == nId, 2, 4 )
      ENDIF
   ENDIF
   RETURN 5

STATIC FUNCTION Check( cTable, cLeftOut )

   LOCAL nFaults := 0, aTag, nCount, xKey, xPrev, nPrevRec, cKey, cNotes, cWant
   LOCAL aLeft := {}, cRec, nLeft

   dbUseArea( .T., "DBFCDX", cTable, "T", .F., .T. )
   IF NetErr()
      RETURN 2
   ENDIF
   FOR EACH cRec IN hb_ATokens( cLeftOut, "," )
      IF ! Empty( cRec )
         AAdd( aLeft, Val( cRec ) )
      ENDIF
   NEXT
   nLeft := Len( aLeft )
   ordSetFocus( 0 )
   dbGoTop()
   DO WHILE ! Eof()
      cNotes := FIELD->NOTES
      /* An append a kill cut short stands blank, memo and all. */
      cWant := iif( FIELD->ID == 0 .AND. Empty( FIELD->NAME ), "", MemoOf( FIELD->ID, RTrim( FIELD->NAME ) ) )
      IF ! cNotes == cWant
         nFaults := Fault( nFaults, "record " + hb_ntos( RecNo() ) + ": memo " + Left( cNotes, 40 ) )
      ENDIF
      dbSkip()
   ENDDO
   FOR EACH aTag IN iif( Empty( ordName( 1 ) ), {}, { "ID", "NAME", "CNT" } )
      ordSetFocus( aTag )
      cKey := ordKey()
      nCount := 0
      xPrev := NIL
      dbGoTop()
      DO WHILE ! Eof()
         IF AScan( aLeft, RecNo() ) > 0
            dbSkip()
            LOOP
         ENDIF
         xKey := &cKey
         IF xPrev != NIL .AND. ( xKey < xPrev .OR. ( xKey == xPrev .AND. RecNo() < nPrevRec ) )
            nFaults := Fault( nFaults, "tag " + aTag + ": record " + hb_ntos( RecNo() ) + " out of order" )
         ENDIF
         xPrev := xKey
         nPrevRec := RecNo()
         ++nCount
         dbSkip()
      ENDDO
      IF nCount != LastRec() - nLeft .OR. Abs( ordKeyCount() - LastRec() ) > nLeft
         nFaults := Fault( nFaults, "tag " + aTag + ": " + hb_ntos( nCount ) + " keys walked, " + ;
            hb_ntos( ordKeyCount() ) + " counted, " + hb_ntos( LastRec() ) + " records" )
      ENDIF
   NEXT
   dbCloseArea()
   OutStd( "check " + iif( nFaults == 0, "ok", "FAILED" ) + hb_eol() )

   RETURN iif( nFaults == 0, 0, 1 )

STATIC FUNCTION Fault( nFaults, cWhat )
   IF nFaults < 20
      OutStd( cWhat + hb_eol() )
   ENDIF
   RETURN nFaults + 1

/* As shared_peer's: the records of odd ID (and the counters) keep their names for good; those of
   even ID are the writers', record r writer ( r / 2 ) % WRITERS + 1's. */
STATIC FUNCTION StableRecord( nId )
   RETURN nId % 2 == 1 .OR. ( nId >= 1 .AND. nId <= COUNTERS )

/* As shared_peer's walkwork: each step locks one of its records and gives it a new name and
   memo, deletes it or recalls it; every eighth step appends a record of its own instead. */
STATIC FUNCTION WalkWork( cTable, nWriter, nWriters, nOps )
   LOCAL aOwn := {}, nRec, nOp, nId, nAct, nAppends := 0, nRenames := 0

   s_nSeed := nWriter * 7919 + 1
   dbUseArea( .T., "DBFCDX", cTable, "T", .T., .F. )
   IF NetErr()
      RETURN 2
   ENDIF
   /* Of the filler, whose IDs are their numbers. */
   nRec := COUNTERS + 1
   dbGoto( nRec )
   DO WHILE ! Eof() .AND. FIELD->ID == nRec
      IF ! StableRecord( nRec ) .AND. Int( nRec / 2 ) % nWriters + 1 == nWriter
         AAdd( aOwn, nRec )
      ENDIF
      dbGoto( ++nRec )
   ENDDO
   FOR nOp := 0 TO nOps - 1
      IF nOp % 8 == 7
         nId := nWriter * WRITER_BASE + nAppends + 1
         DO WHILE .T.
            dbAppend()
            IF ! NetErr()
               EXIT
            ENDIF
            hb_idleSleep( 0.0001 )
         ENDDO
         Put( nId, NameOf( nId, 0 ) )
         FIELD->CNT := 0
         ++nAppends
      ELSE
         nRec := aOwn[ Rand( Len( aOwn ) ) + 1 ]
         dbGoto( nRec )
         IF ! LockHere()
            RETURN 3
         ENDIF
         nAct := Rand( 3 )
         DO CASE
         CASE nAct == 0
            Put( nRec, NameOf( nRec, nOp + 1 ) )
            ++nRenames
         CASE nAct == 1
            dbDelete()
         OTHERWISE
            dbRecall()
         ENDCASE
      ENDIF
      dbCommit()
      dbUnlock()
   NEXT
   dbCloseArea()
   OutStd( hb_ntos( nAppends ) + " 0 " + hb_ntos( nRenames ) + " 0 0 0" + hb_eol() )
   RETURN 0

/* As shared_peer's walk: the name tag from end to end, forward and back in turn, deleted hidden,
   until STOPFILE exists; each walk must meet every record whose name stays once, in the order
   of their names. A line "ready" once it knows that order; its last line "walks bad". */
STATIC FUNCTION Walk( cTable, cStop )
   LOCAL aWant := {}, aMet, lForward := .T., nWalks := 0, nBad := 0, i, nAt

   dbUseArea( .T., "DBFCDX", cTable, "T", .T., .T. )
   IF NetErr()
      RETURN 2
   ENDIF
   ordSetFocus( "NAME" )
   dbGoTop()
   DO WHILE ! Eof()
      IF FIELD->ID < WRITER_BASE .AND. StableRecord( FIELD->ID )
         AAdd( aWant, RecNo() )
      ENDIF
      dbSkip()
   ENDDO
   Set( _SET_DELETED, .T. )
   OutStd( "ready" + hb_eol() )
   DO WHILE ! hb_FileExists( cStop )
      aMet := {}
      IF lForward
         dbGoTop()
      ELSE
         dbGoBottom()
      ENDIF
      DO WHILE ! Eof() .AND. ! Bof()
         IF Deleted()
            OutStd( "walk " + hb_ntos( nWalks ) + ": record " + hb_ntos( RecNo() ) + " deleted" + hb_eol() )
            ++nBad
         ENDIF
         IF FIELD->ID < WRITER_BASE .AND. StableRecord( FIELD->ID )
            IF lForward
               AAdd( aMet, RecNo() )
            ELSE
               hb_AIns( aMet, 1, RecNo(), .T. )
            ENDIF
         ENDIF
         dbSkip( iif( lForward, 1, -1 ) )
      ENDDO
      nAt := 0
      FOR i := 1 TO Max( Len( aMet ), Len( aWant ) )
         IF i > Len( aMet ) .OR. i > Len( aWant ) .OR. aMet[ i ] != aWant[ i ]
            nAt := i
            EXIT
         ENDIF
      NEXT
      IF nAt > 0
         IF ++nBad <= 10
            OutStd( "walk " + hb_ntos( nWalks ) + iif( lForward, " forward", " backward" ) + ": " + ;
               hb_ntos( Len( aMet ) ) + " stable records of " + hb_ntos( Len( aWant ) ) + ;
               "; in place " + hb_ntos( nAt ) + hb_eol() )
         ENDIF
      ENDIF
      ++nWalks
      lForward := ! lForward
   ENDDO
   dbCloseArea()
   OutStd( hb_ntos( nWalks ) + " " + hb_ntos( nBad ) + hb_eol() )
   RETURN iif( nBad == 0, 0, 4 )

/* As shared_peer's seek: reads the name of a record of the filler's at random, then seeks a name
   read a little earlier, deleted hidden, until STOPFILE exists. A record found must hold the
   name sought, and not be deleted. A line "ready" once it has the table open; its last line
   "seeks found bad". */
STATIC FUNCTION SeekNames( cTable, cStop )
   LOCAL aRecent := Array( 16 ), nSeeks := 0, nFound := 0, nBad := 0, nRecords, cName, cNow

   AFill( aRecent, "" )
   dbUseArea( .T., "DBFCDX", cTable, "T", .T., .T. )
   IF NetErr()
      RETURN 2
   ENDIF
   ordSetFocus( "NAME" )
   Set( _SET_DELETED, .T. )
   nRecords := LastRec()
   OutStd( "ready" + hb_eol() )
   DO WHILE nSeeks % 256 != 0 .OR. ! hb_FileExists( cStop )
      /* Not Rand(): its low bits repeat within a few draws. */
      dbGoto( COUNTERS + hb_randomInt( 1, nRecords - COUNTERS ) )
      aRecent[ nSeeks % 16 + 1 ] := RTrim( FIELD->NAME )
      cName := aRecent[ hb_randomInt( 1, 16 ) ]
      ++nSeeks
      IF Empty( cName ) .OR. ! dbSeek( cName )
         LOOP
      ENDIF
      ++nFound
      cNow := RTrim( FIELD->NAME )
      IF !( cNow == cName ) .OR. Deleted()
         IF ++nBad <= 10
            OutStd( "seek " + cName + ": record " + hb_ntos( RecNo() ) + " holds " + cNow + ;
               iif( Deleted(), ", deleted", "" ) + hb_eol() )
         ENDIF
      ENDIF
   ENDDO
   dbCloseArea()
   OutStd( hb_ntos( nSeeks ) + " " + hb_ntos( nFound ) + " " + hb_ntos( nBad ) + hb_eol() )
   RETURN iif( nBad == 0, 0, 4 )

/* As shared_peer's hold: opens the table shared holding its file lock, shared, or exclusive
   (cHow "flock", "shared", "exclusive"); "held", then waits until STOPFILE exists. */
STATIC FUNCTION Hold( cTable, cHow, cStop )
   dbUseArea( .T., "DBFCDX", cTable, "T", !( cHow == "exclusive" ), .F. )
   IF NetErr()
      RETURN 2
   ENDIF
   IF cHow == "flock" .AND. ! FLock()
      RETURN 3
   ENDIF
   OutStd( "held" + hb_eol() )
   DO WHILE ! hb_FileExists( cStop )
      hb_idleSleep( 0.01 )
   ENDDO
   dbCloseArea()
   RETURN 0

/* As shared_peer's try: RLOCK, a change, a memo, APPEND, FLOCK and an exclusive open, each refused
   or each granted (cWant "refused", "granted"); "exclusive": an exclusive open, PACK and ZAP
   alone, each refused. One line per try; its record is the filler's third, its append writer
   8's first. */
STATIC FUNCTION TryLocks( cTable, cWant )
   LOCAL nWrong := 0, nRec := COUNTERS + 3, cName := NameOf( COUNTERS + 3, 1 ), lDone
   LOCAL bSaid := {| cWhat, lDone | OutStd( cWhat + iif( lDone, " granted", " refused" ) + hb_eol() ), ;
      iif( lDone != ( cWant == "granted" ), ++nWrong, NIL ) }

   IF !( cWant == "exclusive" )
      /* Refused, the shared open is refused too when the other holds the table exclusive. */
      dbUseArea( .T., "DBFCDX", cTable, "T", .T., .F. )
      IF NetErr()
         Eval( bSaid, "shared open", .F. )
         RETURN iif( nWrong == 0, 0, 4 )
      ENDIF
      dbGoto( nRec )
      lDone := dbRLock( nRec )
      Eval( bSaid, "rlock", lDone )
      dbUnlock()
      /* This engine writes nothing unlocked: a change and a memo are each locked and written. */
      dbGoto( nRec )
      lDone := dbRLock( nRec )
      IF lDone
         FIELD->NAME := cName
         dbCommit()
         dbUnlock()
      ENDIF
      Eval( bSaid, "change", lDone )
      dbGoto( nRec )
      lDone := dbRLock( nRec )
      IF lDone
         FIELD->NOTES := MemoOf( nRec, cName )
         dbCommit()
         dbUnlock()
      ENDIF
      Eval( bSaid, "memo", lDone )
      dbAppend()
      lDone := ! NetErr()
      IF lDone
         Put( 8 * WRITER_BASE + 1, NameOf( 8 * WRITER_BASE + 1, 0 ) )
         FIELD->CNT := 0
         dbCommit()
         dbUnlock()
      ENDIF
      Eval( bSaid, "append", lDone )
      lDone := FLock()
      dbUnlock()
      Eval( bSaid, "flock", lDone )
      dbCloseArea()
   ENDIF
   dbUseArea( .T., "DBFCDX", cTable, "X", .F., .F. )
   lDone := ! NetErr()
   IF lDone
      dbCloseArea()
   ENDIF
   Eval( bSaid, "exclusive open", lDone )
   IF cWant == "exclusive"
      /* Opened shared, the table is not this engine's to pack or zap. */
      dbUseArea( .T., "DBFCDX", cTable, "T", .T., .F. )
      Eval( bSaid, "pack", Ran( {|| __dbPack() } ) )
      Eval( bSaid, "zap", Ran( {|| __dbZap() } ) )
      dbCloseArea()
   ENDIF
   RETURN iif( nWrong == 0, 0, 4 )

/* .T. when the block ran to its end, .F. when it raised an error. */
STATIC FUNCTION Ran( bWork )
   LOCAL lDone := .T.
   BEGIN SEQUENCE WITH {| e | Break( e ) }
      Eval( bWork )
   RECOVER
      lDone := .F.
   END SEQUENCE
   RETURN lDone
